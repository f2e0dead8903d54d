/*
 * Exposes a native record set to scripts as the ZRecordSet class. Each object's private data is a
 * ZRecordSetPrivate that CreateZRecordSetObject hands to the engine, and every method and property
 * reaches it through PrivateOf. Methods run inside CNativeCall and check their arguments first;
 * when the object is not a ZRecordSet or has been closed, they return undefined. Close and the
 * finalizer both delete the private data and clear the pointer, so whichever runs first frees it
 * and the other finds null. The four properties are read-only and answered by one getter, which
 * reads the record set's current state on each access.
 */
#include "scripthost/ZRecordSetClass.h"

#include "foundation/strings/AStr.h"
#include "scripthost/CallbackGuard.h"
#include "scripthost/NativeCall.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"
#include "scripthost/ZRecordSetPrivate.h"

#include <array>

namespace {

// Created by the first GetZRecordSetClass call and then reused, so every ZRecordSet object and the
// class test in PrivateOf share one class reference.
JSClassRef zRecordSetClass = nullptr;

// Scripts can read properties with these attributes but cannot assign, enumerate or delete them.
constexpr JSPropertyAttributes kReadOnlyHidden =
    kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;

// Null once Close or the finalizer has run; CreateZRecordSetObject always attaches a record set,
// so a null result here means the object was closed.
ZRecordSetPrivate* PrivateOf(JSObjectRef object) {
    return static_cast<ZRecordSetPrivate*>(JSObjectGetPrivate(object));
}

// The private data of the object a method is called on, when that object is a ZRecordSet.
ZRecordSetPrivate* PrivateOf(const CNativeCall& call) {
    const JSObjectRef self = call.ThisObject();
    // The class test stops a method taken from a ZRecordSet and called on some other object from
    // reading that object's private data as a ZRecordSetPrivate.
    if (self == nullptr || !JSValueIsObjectOfClass(call.Context(), self, GetZRecordSetClass())) {
        return nullptr;
    }
    return PrivateOf(self);
}

// A present, non-empty text as a string; an empty text of an existing column (empty or SQL NULL) as
// null; no column as undefined.
JSValueRef MakeValueResult(JSContextRef context, bool found, const plx::CAStr& value) {
    // Example: for GetValue("NAME") on a column holding SQL NULL, GetValueByName leaves value
    // empty with found true, so the script sees null; an unknown name, or an index past the last
    // column, sees undefined.
    if (!found) {
        return JSValueMakeUndefined(context);
    }
    return value.IsEmpty() ? JSValueMakeNull(context) : MakeScriptString(context, value.c_str());
}

// Takes a column name (string) or index (number); any other type of first argument fails the call,
// while a closed record set or a foreign this gives undefined.
JSValueRef GetValue(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZRecordSet.GetValue",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(1)) {
            return call.Fail();
        }
        // Strings are tested first, so a numeric string such as "2" looks up a column named 2, not
        // the third column.
        const bool byName = JSValueIsString(context, call.Argument(0));
        if (!byName && !call.CheckType(0, kJSTypeNumber)) {
            return call.Fail();
        }
        ZRecordSetPrivate* recordSet = PrivateOf(call);
        if (recordSet == nullptr) {
            return call.Default();
        }
        plx::CAStr value;
        bool found = false;
        if (byName) {
            plx::CAStr name;
            recordSet->GetValueByName(call.TextArgument(0, name), value, found);
        } else {
            // An out-of-range index leaves found false, which gives undefined just as a missing
            // name does.
            found = recordSet->GetValueByIndex(call.IntegerArgument(0), value);
        }
        return MakeValueResult(context, found, value);
    });
}

// Writes the second argument into the column chosen as in GetValue; only the row buffer changes
// until Update, and the result gives no sign of whether the column existed.
JSValueRef SetValue(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZRecordSet.SetValue",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(2)) {
            return call.Fail();
        }
        const bool byName = JSValueIsString(context, call.Argument(0));
        // A number as the value, e.g. SetValue(0, 5), fails the call; scripts must pass a string
        // such as String(5).
        if ((!byName && !call.CheckType(0, kJSTypeNumber)) || !call.CheckType(1, kJSTypeString)) {
            return call.Fail();
        }
        ZRecordSetPrivate* recordSet = PrivateOf(call);
        if (recordSet == nullptr) {
            return call.Default();
        }
        plx::CAStr text;
        call.TextArgument(1, text);
        if (byName) {
            plx::CAStr name;
            recordSet->SetValueByName(call.TextArgument(0, name), text.c_str());
        } else {
            recordSet->SetValueByIndex(call.IntegerArgument(0), text.c_str());
        }
        return call.Default();
    });
}

// Only indexes from 0 to FieldCount - 1 give a name; any other index, and every index while
// FieldCount is -1, logs LastError and returns undefined.
JSValueRef GetFieldName(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                        const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZRecordSet.GetFieldName",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeNumber)) {
            return call.Fail();
        }
        ZRecordSetPrivate* recordSet = PrivateOf(call);
        if (recordSet == nullptr) {
            return call.Default();
        }
        plx::CAStr name;
        if (!recordSet->GetFieldName(call.IntegerArgument(0), name)) {
            LogScriptError(context, recordSet->GetLastErrorText());
            return call.Default();
        }
        return MakeScriptString(context, name.c_str());
    });
}

// The moves, Update and Delete: no arguments to test, a boolean result, a failure logged.
template <bool (ZRecordSetPrivate::*Operation)()>
JSValueRef RunRowOperation(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                           const JSValueRef arguments[], JSValueRef* exception, const char* traceName) {
    // No argument count is checked here, so any arguments passed are ignored.
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, traceName,
                     CDefaultResult::Undefined());
    return call.Run([&] {
        ZRecordSetPrivate* recordSet = PrivateOf(call);
        if (recordSet == nullptr) {
            return call.Default();
        }
        // Calls the member chosen by the template argument; for the moves, reaching the end of
        // data counts as success, so a script loop should stop on EOF rather than on a false
        // result.
        const bool succeeded = (recordSet->*Operation)();
        if (!succeeded) {
            // Only failures are logged; the boolean still reaches the script, which can read
            // LastError for the detail.
            LogScriptError(context, recordSet->GetLastErrorText());
        }
        return JSValueMakeBoolean(context, succeeded);
    });
}

// Each wrapper only binds a ZRecordSetPrivate member and a trace name; another row operation of
// the same shape needs one such function and an entry in the functions table.
JSValueRef MoveFirst(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                     const JSValueRef arguments[], JSValueRef* exception) {
    return RunRowOperation<&ZRecordSetPrivate::MoveFirst>(context, thisObject, argumentCount, arguments,
                                                          exception, "ZRecordSet.MoveFirst");
}

JSValueRef MoveLast(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) {
    return RunRowOperation<&ZRecordSetPrivate::MoveLast>(context, thisObject, argumentCount, arguments,
                                                         exception, "ZRecordSet.MoveLast");
}

JSValueRef MoveNext(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) {
    return RunRowOperation<&ZRecordSetPrivate::MoveNext>(context, thisObject, argumentCount, arguments,
                                                         exception, "ZRecordSet.MoveNext");
}

JSValueRef Update(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                  const JSValueRef arguments[], JSValueRef* exception) {
    return RunRowOperation<&ZRecordSetPrivate::Update>(context, thisObject, argumentCount, arguments,
                                                       exception, "ZRecordSet.Update");
}

JSValueRef Delete(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                  const JSValueRef arguments[], JSValueRef* exception) {
    return RunRowOperation<&ZRecordSetPrivate::Delete>(context, thisObject, argumentCount, arguments,
                                                       exception, "ZRecordSet.Delete");
}

// Frees the native record set at once instead of waiting for the collector; afterwards every
// method returns undefined and every property reads undefined, and a second Close finds null and
// does nothing.
JSValueRef Close(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZRecordSet.Close",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        // PrivateOf(call) checks the class before the unchecked PrivateOf(thisObject) is deleted;
        // clearing the pointer stops the finalizer from deleting it a second time.
        if (PrivateOf(call) != nullptr) {
            delete PrivateOf(thisObject);
            JSObjectSetPrivate(thisObject, nullptr);
        }
        return call.Default();
    });
}

// May run on any thread and must not reach the engine or the log: it closes the record set under
// its connection's lock.
void ZRecordSetFinalize(JSObjectRef object) {
    // Deleting null does nothing, so a record set already closed by its script finalizes with no
    // further work.
    delete PrivateOf(object);
    JSObjectSetPrivate(object, nullptr);
}

// These four names are served by the getter; hasProperty and the closed-set branch both depend on
// this list, so a new property belongs here, in the getter and in the values table.
bool IsZRecordSetProperty(JSStringRef name) {
    return JSStringIsEqualToUTF8CString(name, "IsOpen") || JSStringIsEqualToUTF8CString(name, "EOF") ||
           JSStringIsEqualToUTF8CString(name, "LastError") ||
           JSStringIsEqualToUTF8CString(name, "FieldCount");
}

// Reports the four names as present without calling the getter, whether or not the record set is
// still open.
bool ZRecordSetHasProperty(JSContextRef, JSObjectRef, JSStringRef name) {
    return IsZRecordSetProperty(name);
}

// Serves both the class's getProperty callback and the four static value getters; returning
// nullptr lets the engine go on with its usual lookup, which is how names such as MoveNext reach
// the static functions.
JSValueRef ZRecordSetGetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef*) {
    return GuardScriptCallback<JSValueRef>(context, "ZRecordSet", nullptr, [&]() -> JSValueRef {
        const ZRecordSetPrivate* recordSet = PrivateOf(object);
        if (recordSet == nullptr) {
            // A closed record set: every property reads undefined.
            return IsZRecordSetProperty(name) ? JSValueMakeUndefined(context) : nullptr;
        }
        if (JSStringIsEqualToUTF8CString(name, "IsOpen")) {
            return JSValueMakeBoolean(context, recordSet->IsOpen());
        }
        if (JSStringIsEqualToUTF8CString(name, "EOF")) {
            return JSValueMakeBoolean(context, recordSet->IsEOF());
        }
        if (JSStringIsEqualToUTF8CString(name, "LastError")) {
            return MakeScriptString(context, recordSet->GetLastErrorText());
        }
        if (JSStringIsEqualToUTF8CString(name, "FieldCount")) {
            // FieldCount stays -1 when the statement did not open, which scripts can test along
            // with LastError.
            return JSValueMakeNumber(context, recordSet->GetFieldCount());
        }
        return nullptr;
    });
}

JSClassRef CreateZRecordSetClass() {
    // Each table ends with an all-null entry that marks its end.
    static const std::array<JSStaticValue, 5> values{{
        {"IsOpen", ZRecordSetGetProperty, nullptr, kReadOnlyHidden},
        {"EOF", ZRecordSetGetProperty, nullptr, kReadOnlyHidden},
        {"LastError", ZRecordSetGetProperty, nullptr, kReadOnlyHidden},
        {"FieldCount", ZRecordSetGetProperty, nullptr, kReadOnlyHidden},
        {nullptr, nullptr, nullptr, 0},
    }};
    static const std::array<JSStaticFunction, 10> functions{{
        {"GetValue", GetValue, kJSPropertyAttributeNone},
        {"SetValue", SetValue, kJSPropertyAttributeNone},
        {"GetFieldName", GetFieldName, kJSPropertyAttributeNone},
        {"MoveFirst", MoveFirst, kJSPropertyAttributeNone},
        {"MoveLast", MoveLast, kJSPropertyAttributeNone},
        {"MoveNext", MoveNext, kJSPropertyAttributeNone},
        {"Update", Update, kJSPropertyAttributeNone},
        {"Delete", Delete, kJSPropertyAttributeNone},
        {"Close", Close, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    }};
    // Starting from kJSClassDefinitionEmpty leaves every callback not set below, and the parent
    // class, empty.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "ZRecordSet";
    definition.staticValues = values.data();
    definition.staticFunctions = functions.data();
    definition.finalize = ZRecordSetFinalize;
    definition.hasProperty = ZRecordSetHasProperty;
    definition.getProperty = ZRecordSetGetProperty;
    return JSClassCreate(&definition);
}

} // namespace

// The first call creates the class; later calls return the same reference.
JSClassRef GetZRecordSetClass() {
    if (zRecordSetClass == nullptr) {
        zRecordSetClass = CreateZRecordSetClass();
    }
    return zRecordSetClass;
}

// The record set is built, and its statement opened, before any object exists; opened mirrors the
// constructor's error state.
JSValueRef CreateZRecordSetObject(JSContextRef context,
                                  const std::shared_ptr<MRBOdbc::COdbcConnection>& connection,
                                  const char* sql, int cursorType, int concurrency, bool& opened) {
    auto recordSet = std::make_unique<ZRecordSetPrivate>(connection, sql, cursorType, concurrency);
    opened = !recordSet->HasError();
    if (!opened) {
        LogScriptError(context, recordSet->GetLastErrorText());
    }
    // The unique_ptr still owns the record set here, so if JSObjectMake fails it is deleted on
    // return and no object points to it.
    const JSObjectRef object = JSObjectMake(context, GetZRecordSetClass(), recordSet.get());
    if (object == nullptr) {
        return JSValueMakeNull(context);
    }
    // The object owns its private data from now on.
    recordSet.release();
    return object;
}
