#pragma once

#include "platform/com/HResult.h"

#include <memory>

class Apartment;

// CoInitialize gives the calling thread a single-threaded apartment: other threads' calls into its
// objects queue there and run on this thread whenever it pumps (PumpingWait.h) or runs a GLib main
// loop with the apartment attached (MainContextSource.h). Each successful CoInitialize (S_OK, or
// S_FALSE when the thread has its apartment already) needs one CoUninitialize; the last one ends the
// apartment: queued calls fail with RPC_E_DISCONNECTED, objects exported from it are released here,
// and later calls into it fail at once. A thread that ends without it has its apartment ended too.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// The calling thread's apartment, or none before CoInitialize.
std::shared_ptr<Apartment> CurrentThreadApartment();
