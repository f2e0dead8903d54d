#pragma once

// One process-wide flag: set by every native function that throws a script error, cleared by each
// evaluation. Error lines need no correction on this engine, so nothing reads it for the line;
// it tells whether the last evaluation met an error thrown by the host.
void ClearHostErrorFlag();
void SetHostErrorFlag();
bool IsHostErrorFlagSet();
