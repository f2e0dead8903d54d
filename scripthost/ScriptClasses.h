#pragma once

#include <JavaScriptCore/JavaScript.h>

// The script classes that every global context offers through a global constructor. Each global
// object registers them after its own set-up and releases the cached classes when it goes.
void RegisterScriptClassConstructors(JSContextRef context);
void ReleaseScriptClasses();
