/*
 * Binds the ZDatabase script class to JavaScriptCore. The initialize callback gives each object a
 * ZDatabasePrivate and finalize deletes it. Open, Close, Select and Execute check their arguments
 * through CNativeCall, find the receiver's private data and forward to it. A failed operation is
 * written to the script log with the private object's last error text, and its result still goes
 * back to the script. The class is created lazily and cached in a file-level pointer that the
 * getter, the constructor and registration share.
 */
#include "scripthost/ZDatabaseClass.h"

#include "foundation/strings/AStr.h"
#include "scripthost/CallbackGuard.h"
#include "scripthost/NativeCall.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"
#include "scripthost/ZDatabasePrivate.h"

#include <array>

namespace {

// Set by GetZDatabaseClass on its first call and cleared by ReleaseZDatabaseClass, after which the
// next call creates a new class.
JSClassRef zDatabaseClass = nullptr;

// Scripts can neither assign, delete nor enumerate these properties.
constexpr JSPropertyAttributes kReadOnlyHidden =
    kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;

// ODBC's cursor types and concurrency modes under the names scripts use.
struct Constant {
    const char* name;
    int value;
};
// Lookup is by name only, so two names may share a value: Dynaset and ReadOnly are both 1, and
// Snapshot and RowVersion are both 3, because cursor types and concurrency modes are separate
// ranges.
constexpr std::array<Constant, 8> kConstants{{
    {"Snapshot", 3},
    {"Dynaset", 1},
    {"Dynamic", 2},
    {"ForwardOnly", 0},
    {"ReadOnly", 1},
    {"Lock", 2},
    {"RowVersion", 3},
    {"Values", 4},
}};
// Select uses these when the script leaves out an argument: cursor type 3 and concurrency 1, which
// the table names Snapshot and ReadOnly.
constexpr int kDefaultCursorType = 3;
constexpr int kDefaultConcurrency = 1;
// Inclusive bounds for ReadModeArgument: cursor types 0 to 3 and concurrency modes 1 to 4 cover
// exactly the two groups in the table.
constexpr int kLowestCursorType = 0;
constexpr int kHighestCursorType = 3;
constexpr int kLowestConcurrency = 1;
constexpr int kHighestConcurrency = 4;

// A linear search of the eight entries, comparing the engine string with each UTF-8 name. It gives
// null when nothing matches, as for IsOpen or LastError.
const Constant* FindConstant(JSStringRef name) {
    for (const Constant& constant : kConstants) {
        if (JSStringIsEqualToUTF8CString(name, constant.name)) {
            return &constant;
        }
    }
    return nullptr;
}

// Has no class check, so it is used only on objects already known to be ZDatabase, such as those
// passed to the class's own callbacks.
ZDatabasePrivate* PrivateOf(JSObjectRef object) {
    return static_cast<ZDatabasePrivate*>(JSObjectGetPrivate(object));
}

// The private data of the object a method is called on, when that object is a ZDatabase.
ZDatabasePrivate* PrivateOf(const CNativeCall& call) {
    const JSObjectRef self = call.ThisObject();
    // A method called with some other receiver, for example through call or apply, gets null here
    // and returns the call's default instead of casting foreign private data.
    if (self == nullptr || !JSValueIsObjectOfClass(call.Context(), self, GetZDatabaseClass())) {
        return nullptr;
    }
    return PrivateOf(self);
}

JSValueRef Open(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZDatabase.Open",
                     CDefaultResult::Boolean(false));
    // The connection string may hold a password: it never reaches the script log.
    return call.RunTracingNameOnly([&] {
        // The arguments are checked before the receiver, so a bad argument fails the call even
        // when the receiver is not a ZDatabase.
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
            return call.Fail();
        }
        ZDatabasePrivate* database = PrivateOf(call);
        if (database == nullptr) {
            return call.Default();
        }
        plx::CAStr connectionString;
        // TextArgument fills the local CAStr and returns its text, so the CAStr must stay in scope
        // until Open returns.
        const bool opened = database->Open(call.TextArgument(0, connectionString));
        if (!opened) {
            // The failure is only logged; the script still receives false and can read LastError.
            LogScriptError(context, database->GetLastErrorText());
        }
        return JSValueMakeBoolean(context, opened);
    });
}

JSValueRef Close(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZDatabase.Close",
                     CDefaultResult::Boolean(false));
    return call.Run([&] {
        ZDatabasePrivate* database = PrivateOf(call);
        if (database == nullptr) {
            return call.Default();
        }
        // When not connected, Close returns false and records the not-connected kind, so a second
        // Close in a row is logged.
        const bool closed = database->Close();
        if (!closed) {
            LogScriptError(context, database->GetLastErrorText());
        }
        return JSValueMakeBoolean(context, closed);
    });
}

// A number argument within [lowest, highest] into value; otherwise the call's reason says why.
bool ReadModeArgument(CNativeCall& call, size_t index, int lowest, int highest, const char* outOfRange,
                      int& value) {
    if (!call.CheckType(index, kJSTypeNumber)) {
        return false;
    }
    // Example: a cursor type of 4 is above 3, so the call fails with the reason "Unknown Cursor
    // type.".
    const int number = call.IntegerArgument(index);
    if (number < lowest || number > highest) {
        call.SetReason(outOfRange);
        return false;
    }
    value = number;
    return true;
}

JSValueRef Select(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                  const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZDatabase.Select",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        // Only the statement is required; the cursor type and concurrency are tested only when
        // they are present.
        if (!call.HasArguments(1)) {
            return call.Fail();
        }
        int cursorType = kDefaultCursorType;
        int concurrency = kDefaultConcurrency;
        // Every argument is tested; the reason is that of the last failed test.
        bool wellFormed = call.CheckType(0, kJSTypeString);
        if (call.HasArguments(2)) {
            // &= rather than && keeps every later test running after a failure. Example: Select(5,
            // 9) fails the string test, then fails the cursor test, so the reason left is "Unknown
            // Cursor type.".
            wellFormed &= ReadModeArgument(call, 1, kLowestCursorType, kHighestCursorType,
                                           "Unknown Cursor type.", cursorType);
        }
        if (call.HasArguments(3)) {
            wellFormed &= ReadModeArgument(call, 2, kLowestConcurrency, kHighestConcurrency,
                                           "Unknown Concurrency mode.", concurrency);
        }
        if (!wellFormed) {
            return call.Fail();
        }
        ZDatabasePrivate* database = PrivateOf(call);
        if (database == nullptr) {
            return call.Default();
        }
        plx::CAStr sql;
        // ZDatabasePrivate::Select returns null when not connected, and returns the record set
        // even when its query did not open.
        const JSValueRef recordSet =
            database->Select(context, call.TextArgument(0, sql), cursorType, concurrency);
        // Any kind but success is logged, including a record set that was created but could not
        // open.
        if (database->GetErrorKind() != ZDatabasePrivate::kSuccess) {
            LogScriptError(context, database->GetLastErrorText());
        }
        return recordSet;
    });
}

JSValueRef Execute(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                   const JSValueRef arguments[], JSValueRef* exception) {
    // ZDatabasePrivate::Execute also returns -2 on failure, so a foreign receiver and a failed
    // command look the same to the script.
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZDatabase.Execute",
                     CDefaultResult::Number(-2));
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
            return call.Fail();
        }
        ZDatabasePrivate* database = PrivateOf(call);
        if (database == nullptr) {
            return call.Default();
        }
        plx::CAStr sql;
        const int64_t rows = database->Execute(call.TextArgument(0, sql));
        // -1 is a success whose row count the driver cannot tell, so only -2 is logged.
        if (rows < -1) {
            LogScriptError(context, database->GetLastErrorText());
        }
        // Converting to double loses precision only above 2^53 rows.
        return JSValueMakeNumber(context, static_cast<double>(rows));
    });
}

void ZDatabaseInitialize(JSContextRef context, JSObjectRef object) {
    GuardScriptCallback(context, "ZDatabase", false, [&] {
        // Each object owns one ZDatabasePrivate, which has no connection until Open is called.
        JSObjectSetPrivate(object, new ZDatabasePrivate);
        return true;
    });
}

// May run on any thread and must not reach the engine or the log: it drops the object's share of
// the connection, which closes only when no record set holds it either.
void ZDatabaseFinalize(JSObjectRef object) {
    // Deleting the private data destroys its shared_ptr to the connection.
    delete PrivateOf(object);
    // Cleared so that a later lookup of the private data finds null rather than freed memory.
    JSObjectSetPrivate(object, nullptr);
}

// Answers for IsOpen and the constants; LastError appears only in the static values table.
bool ZDatabaseHasProperty(JSContextRef, JSObjectRef, JSStringRef name) {
    return JSStringIsEqualToUTF8CString(name, "IsOpen") || FindConstant(name) != nullptr;
}

JSValueRef ZDatabaseGetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef*) {
    return GuardScriptCallback<JSValueRef>(context, "ZDatabase", nullptr, [&]() -> JSValueRef {
        const ZDatabasePrivate* database = PrivateOf(object);
        if (JSStringIsEqualToUTF8CString(name, "IsOpen")) {
            // An object with no private data reads as not open instead of failing.
            return JSValueMakeBoolean(context, database != nullptr && database->IsConnected());
        }
        if (JSStringIsEqualToUTF8CString(name, "LastError")) {
            // Returning null lets the engine go on with its own lookup, as it does for any name
            // this callback does not handle.
            return database != nullptr ? MakeScriptString(context, database->GetLastErrorText()) : nullptr;
        }
        // Constants read the same on every object, whatever its private data holds.
        if (const Constant* constant = FindConstant(name)) {
            return JSValueMakeNumber(context, constant->value);
        }
        return nullptr;
    });
}

// The constructor's arguments are ignored; a database connects only through Open.
JSObjectRef ZDatabaseConstruct(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    // The initialize callback gives the object its private data.
    return JSObjectMake(context, GetZDatabaseClass(), nullptr);
}

JSClassRef CreateZDatabaseClass() {
    // Ten properties plus the all-null entry that marks the end of the table.
    static const std::array<JSStaticValue, 11> values{{
        {"IsOpen", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"Snapshot", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"Dynaset", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"Dynamic", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"ForwardOnly", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"ReadOnly", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"Lock", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"RowVersion", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"Values", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {"LastError", ZDatabaseGetProperty, nullptr, kReadOnlyHidden},
        {nullptr, nullptr, nullptr, 0},
    }};
    // Four methods plus the terminating entry.
    static const std::array<JSStaticFunction, 5> functions{{
        {"Open", Open, kJSPropertyAttributeNone},
        {"Close", Close, kJSPropertyAttributeNone},
        {"Select", Select, kJSPropertyAttributeNone},
        {"Execute", Execute, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    }};
    // Starting from kJSClassDefinitionEmpty leaves every callback not set below unset.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "ZDatabase";
    definition.staticValues = values.data();
    definition.staticFunctions = functions.data();
    definition.initialize = ZDatabaseInitialize;
    definition.finalize = ZDatabaseFinalize;
    definition.hasProperty = ZDatabaseHasProperty;
    definition.getProperty = ZDatabaseGetProperty;
    definition.callAsConstructor = ZDatabaseConstruct;
    // The returned reference is kept by GetZDatabaseClass until ReleaseZDatabaseClass.
    return JSClassCreate(&definition);
}

} // namespace

JSClassRef GetZDatabaseClass() {
    // The first context that needs the class creates it, and later contexts share it.
    if (zDatabaseClass == nullptr) {
        zDatabaseClass = CreateZDatabaseClass();
    }
    return zDatabaseClass;
}

void ReleaseZDatabaseClass() {
    if (zDatabaseClass != nullptr) {
        JSClassRelease(zDatabaseClass);
        // Reset so that a later GetZDatabaseClass creates a fresh class instead of returning the
        // released one.
        zDatabaseClass = nullptr;
    }
}

void RegisterZDatabaseConstructor(JSContextRef context) {
    const CScopedJSString name = CScopedJSString::FromName("ZDatabase");
    // `new ZDatabase()` in a script reaches ZDatabaseConstruct through this constructor object.
    const JSObjectRef constructor = JSObjectMakeConstructor(context, GetZDatabaseClass(), ZDatabaseConstruct);
    // With no attributes, a script can overwrite or delete the global ZDatabase.
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.Get(), constructor,
                        kJSPropertyAttributeNone, nullptr);
}
