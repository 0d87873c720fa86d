// The background request module: requests handed to a worker thread. Nothing
// in the library starts it; its worker does no work and ends at once.
#pragma once
#include <cstdint>

void InitBackgroundRequests();
// Drains the thread's window messages, records the request and starts a
// worker when none is running.
void PostBackgroundRequest(int32_t a, int32_t b, uint32_t bits, int32_t value);
// Posts the end request, waits for the worker and tears the module down.
void ShutdownBackgroundRequests();
bool BackgroundRequestsInitialised();
uint32_t PendingBackgroundRequests();
