#include "scripthost/ScriptClasses.h"

#include "scripthost/ZFileClass.h"

void RegisterScriptClassConstructors(JSContextRef context) {
    RegisterZFileConstructor(context);
}

void ReleaseScriptClasses() {
    ReleaseZFileClass();
}
