/*
 * Both outputs of the base sink have empty bodies, so every message is discarded.
 */
#include "scripthost/ZJSGlobalObjectPrivate.h"

void CZJSGlobalObjectPrivate::Log(ScriptMessageLevel, const char*) {}

void CZJSGlobalObjectPrivate::Notify(ScriptMessageLevel, const char*) {}
