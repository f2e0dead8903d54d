/*
 * Forwards registration and release to the database class and then to the file class.
 */
#include "scripthost/ScriptClasses.h"

#include "scripthost/ZDatabaseClass.h"
#include "scripthost/ZFileClass.h"

void RegisterScriptClassConstructors(JSContextRef context) {
    RegisterZDatabaseConstructor(context);
    RegisterZFileConstructor(context);
}

void ReleaseScriptClasses() {
    ReleaseZDatabaseClass();
    ReleaseZFileClass();
}
