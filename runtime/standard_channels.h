// Repair of closed standard channels at start-up.
#ifndef RIZERIZU_RUNTIME_STANDARD_CHANNELS_H
#define RIZERIZU_RUNTIME_STANDARD_CHANNELS_H

// Gives every standard channel whose descriptor is closed a "/dev/null"
// channel in its place, so that scripts can read stdin (at end of file) and
// write stdout and stderr without error.
void RepairStandardChannels();

#endif
