// The command line's times: a time of day (HH:MM:SS.cc, as DOS keeps it) and a moment of the
// demo in seconds.
#pragma once

#include <cstdint>
#include <string>

// "HH:MM:SS.cc" (two digits each; 00:00:00.00 to 23:59:59.99) as seconds since midnight. False,
// and error (one line), for anything else.
bool ParseTimeOfDay(const std::string& text, double& seconds, std::string& error);

// Seconds of demo time, a decimal number of at most three decimals without sign or spaces
// ("12", "3.5", "0.125"), as nanoseconds. False, and error, for anything else.
bool ParseDemoSeconds(const std::string& text, int64_t& ns, std::string& error);
