#pragma once

#include <JavaScriptCore/JavaScript.h>

// The script class ZFile: line-oriented access to one text file. Its class is created on first use
// and cached for the whole process until ReleaseZFileClass.
JSClassRef GetZFileClass();
void ReleaseZFileClass();

// Sets the global property "ZFile" of the context to the class's constructor.
void RegisterZFileConstructor(JSContextRef context);
