// A whole run on the headless host.
#include "hosts/headless/headless_run.h"

#include <vector>

#include "driver/scene_names.h"
#include "hosts/common/keyscript.h"

// Prepares a host with a parsed key script, then runs a program on a fresh PC; the script must be
// set before the run starts.
bool SetKeyScript(HeadlessHost& host, const std::string& keys, std::string& error) {
  std::vector<ScriptedKey> script;
  if (!ParseKeyScript(keys, script, error)) return false;
  host.SetKeys(std::move(script));
  return true;
}

int RunHeadless(HeadlessHost& host, const PcProgram& program, size_t heapBytes,
                const std::function<void(const Pc&)>& finish) {
  Pc pc(host, heapBytes);
  const int code = program(pc);
  // Captured before finish, while pc still holds what the program left.
  pc.CaptureFrame(kExitCaptureName);
  if (finish) finish(pc);
  return code;
}
