#pragma once
// Whether this computer is on a network: up when an interface other than the loopback one is
// up and running. There is no dialling here; a caller that would dial a connection asks
// this instead. Tests put their own answer in place.
#include <functional>

bool NetworkIsUp();
// Replaces the answer (an empty function restores the system's); returns the previous one.
std::function<bool()> SetNetworkStateHook(std::function<bool()> hook);
