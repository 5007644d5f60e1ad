#!/usr/bin/env bash
# Serves the web page built by scripts/build-web.sh on http://localhost:PORT/ (default 8080).
#
# Usage: scripts/serve-web.sh [PORT] [FOLDER]   (FOLDER defaults to build-web/)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
folder=${2:-build-web}
[ -f "$folder/index.html" ] || { echo "serve-web: no $folder/index.html (run scripts/build-web.sh)" >&2; exit 1; }
echo "serve-web: http://localhost:$port/  (Ctrl+C stops)" >&2
exec python3 - "$port" "$folder" <<'PY'
import functools, http.server, sys
port, folder = int(sys.argv[1]), sys.argv[2]
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".s3m": "application/octet-stream"}
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder)).serve_forever()
PY
