#!/usr/bin/env bash
# Serves the web page built by scripts/build-web.sh on http://localhost:PORT/ (default 8080): the
# page's folder alone, each file sent in its precompressed Brotli or gzip form when the browser
# takes it (Content-Encoding, Vary: Accept-Encoding), with its media type.
#
# Usage: scripts/serve-web.sh [PORT] [FOLDER]   (FOLDER defaults to build-web/page/)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
folder=${2:-build-web/page}
[ -f "$folder/index.html" ] || { echo "serve-web: no $folder/index.html (run scripts/build-web.sh)" >&2; exit 1; }
echo "serve-web: http://localhost:$port/  (Ctrl+C stops)" >&2
exec python3 - "$port" "$folder" <<'PY'
import http.server, os, sys, urllib.parse
port, folder = int(sys.argv[1]), os.path.realpath(sys.argv[2])
types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
         ".wasm": "application/wasm", ".s3m": "application/octet-stream"}
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send(True)
    def do_HEAD(self):
        self.send(False)
    def send(self, body):
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "index.html"
        path = os.path.realpath(os.path.join(folder, name))
        kind = types.get(os.path.splitext(path)[1])
        # Only the page's own files, inside its folder.
        if kind is None or not path.startswith(folder + os.sep) or not os.path.isfile(path):
            self.send_error(404)
            return
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        encoding = None
        for code, suffix in (("br", ".br"), ("gzip", ".gz")):
            if code in accepted and os.path.isfile(path + suffix):
                encoding, path = code, path + suffix
                break
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            self.wfile.write(data)
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
PY
