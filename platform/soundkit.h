// The sound kit: sound devices and module players over libopenmpt.
#pragma once

class Pc;

// Closes whatever the kit still holds (the audio output first); safe at any time, also
// when the program ends on an error while the music plays.
void SoundKitShutdown(Pc& pc);
