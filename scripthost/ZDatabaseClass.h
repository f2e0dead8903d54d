#pragma once

#include <JavaScriptCore/JavaScript.h>

// The script class ZDatabase: a connection to an ODBC data source that executes commands and selects
// rows into ZRecordSet objects. Its class is created on first use and cached for the whole process
// until ReleaseZDatabaseClass.
JSClassRef GetZDatabaseClass();
void ReleaseZDatabaseClass();

// Sets the global property "ZDatabase" of the context to the class's constructor.
void RegisterZDatabaseConstructor(JSContextRef context);
