#pragma once

#include <sodium.h>

// libsodium, started once for the whole program; false where it cannot start (no source of
// randomness), and then none of it may be used.
inline bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
