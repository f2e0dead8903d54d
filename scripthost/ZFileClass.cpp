/*
 * Binds the ZFile script class to JavaScriptCore. The initialize callback gives each object a
 * ZFilePrivate and finalize deletes it. Open, Write, ReadLine, Seek and Close validate their
 * arguments through CNativeCall before forwarding to the receiver's private data. Failures are
 * logged with the private object's error text and returned to the script as false, -1 or null.
 * EOF, LastError and IsOpen are read live from the private data on each access.
 */
#include "scripthost/ZFileClass.h"

#include "foundation/strings/AStr.h"
#include "scripthost/CallbackGuard.h"
#include "scripthost/NativeCall.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"
#include "scripthost/ZFilePrivate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Set by GetZFileClass on its first call and cleared by ReleaseZFileClass.
JSClassRef zFileClass = nullptr;

constexpr JSPropertyAttributes kReadOnlyHidden =
    kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;

// ReadLine reads at most this many bytes of a line at a time.
constexpr int kLongestLinePiece = 65535;
// Without an argument, ReadLine reads at most 254 bytes into a 255-byte buffer that leaves room
// for the terminator.
constexpr int kDefaultLinePiece = 254;

// Has no class check, so it is used only on objects passed to the class's own callbacks.
ZFilePrivate* PrivateOf(JSObjectRef object) {
    return static_cast<ZFilePrivate*>(JSObjectGetPrivate(object));
}

// The private data of the object a method is called on, when that object is a ZFile.
ZFilePrivate* PrivateOf(const CNativeCall& call) {
    const JSObjectRef self = call.ThisObject();
    if (self == nullptr || !JSValueIsObjectOfClass(call.Context(), self, GetZFileClass())) {
        return nullptr;
    }
    return PrivateOf(self);
}

// Shared by Open, Seek and Close: it logs the failure text, then returns the outcome as a script
// boolean.
JSValueRef ReportIfFailed(const CNativeCall& call, const ZFilePrivate& file, bool succeeded) {
    if (!succeeded) {
        LogScriptError(call.Context(), file.GetLastErrorText());
    }
    return JSValueMakeBoolean(call.Context(), succeeded);
}

// The stream modes a script may ask for, matched without regard to case.
const char* MatchFileMode(const plx::CAStr& mode) {
    // Returns the table's own spelling, so a script's "A+" reaches fopen as "a+"; a mode with "b"
    // or any other letter matches nothing.
    static constexpr std::array<const char*, 6> kModes{"r", "r+", "w", "w+", "a", "a+"};
    const auto match = std::find_if(kModes.begin(), kModes.end(),
                                    [&](const char* known) { return mode.CompareNoCase(known) == 0; });
    return match != kModes.end() ? *match : nullptr;
}

JSValueRef Open(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZFile.Open",
                     CDefaultResult::Boolean(false));
    return call.Run([&] {
        plx::CAStr name;
        plx::CAStr mode("r");
        bool wellFormed = true;
        // Both arguments are checked before the call fails, so the reason kept is that of the last
        // failed check.
        if (call.CheckArgument(0, kJSTypeString)) {
            call.TextArgument(0, name);
        } else {
            wellFormed = false;
        }
        if (call.CheckArgument(1, kJSTypeString)) {
            call.TextArgument(1, mode);
        } else {
            wellFormed = false;
        }
        // The match runs even after a failed mode check; an unknown mode such as "rw" sets the
        // reason "Unknown file mode".
        const char* matchedMode = MatchFileMode(mode);
        if (matchedMode == nullptr) {
            call.SetReason("Unknown file mode");
            wellFormed = false;
        }
        if (!wellFormed) {
            return call.Fail();
        }
        ZFilePrivate* file = PrivateOf(call);
        if (file == nullptr) {
            return call.Default();
        }
        // fopen receives the matched table string, not the script's text.
        return ReportIfFailed(call, *file, file->Open(name.c_str(), matchedMode));
    });
}

JSValueRef Write(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZFile.Write",
                     CDefaultResult::Number(-1));
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
            return call.Fail();
        }
        ZFilePrivate* file = PrivateOf(call);
        if (file == nullptr) {
            return call.Default();
        }
        plx::CAStr text;
        // The number of bytes written, or -1 when the file is not open or the write or flush
        // fails.
        const int written = file->Write(call.TextArgument(0, text));
        if (written < 0) {
            LogScriptError(context, file->GetLastErrorText());
        }
        return JSValueMakeNumber(context, written);
    });
}

JSValueRef ReadLine(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                    const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZFile.ReadLine",
                     CDefaultResult::Null());
    return call.Run([&] {
        // The receiver is checked before the argument, so a foreign receiver returns null without
        // reading it.
        ZFilePrivate* file = PrivateOf(call);
        if (file == nullptr) {
            return call.Default();
        }
        int longest = kDefaultLinePiece;
        if (call.HasArguments(1)) {
            if (!call.CheckType(0, kJSTypeNumber)) {
                return call.Fail();
            }
            // A maximum of 0 or below reads nothing and gives the empty line.
            longest = std::clamp(call.IntegerArgument(0), 0, kLongestLinePiece);
        }
        // One byte more than the maximum, for the terminator fgets writes. 254 gives 255, 65535
        // gives 65536, and 0 gives 1, which ZFilePrivate::ReadLine answers with the empty line
        // without reading.
        std::vector<char> line(static_cast<size_t>(longest) + 1);
        // A read that meets the end of the file gives the empty line. The next call finds the
        // end-of-file flag, fails, logs "End of file." and returns null.
        if (!file->ReadLine(line.data(), static_cast<int>(line.size()))) {
            LogScriptError(context, file->GetLastErrorText());
            return call.Default();
        }
        // The line keeps its line feed, and a CR before it has already been dropped.
        return MakeScriptString(context, line.data());
    });
}

JSValueRef Seek(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZFile.Seek",
                     CDefaultResult::Boolean(false));
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeNumber)) {
            return call.Fail();
        }
        ZFilePrivate* file = PrivateOf(call);
        if (file == nullptr) {
            return call.Default();
        }
        // The offset is counted from the start of the file.
        return ReportIfFailed(call, *file, file->Seek(call.IntegerArgument(0)));
    });
}

JSValueRef Close(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "ZFile.Close",
                     CDefaultResult::Boolean(false));
    return call.Run([&] {
        ZFilePrivate* file = PrivateOf(call);
        if (file == nullptr) {
            return call.Default();
        }
        // Closing a file that was never opened, or was already closed, returns false and logs
        // "File not open.".
        return ReportIfFailed(call, *file, file->Close());
    });
}

void ZFileInitialize(JSContextRef context, JSObjectRef object) {
    GuardScriptCallback(context, "ZFile", false, [&] {
        JSObjectSetPrivate(object, new ZFilePrivate);
        return true;
    });
}

// May run on any thread and must not reach the engine or the log: it only closes the file.
void ZFileFinalize(JSObjectRef object) {
    // The destructor of ZFilePrivate calls Close, which closes any stream still open.
    delete PrivateOf(object);
    JSObjectSetPrivate(object, nullptr);
}

bool IsZFileProperty(JSStringRef name) {
    return JSStringIsEqualToUTF8CString(name, "EOF") || JSStringIsEqualToUTF8CString(name, "LastError") ||
           JSStringIsEqualToUTF8CString(name, "IsOpen");
}

bool ZFileHasProperty(JSContextRef, JSObjectRef, JSStringRef name) {
    return IsZFileProperty(name);
}

JSValueRef ZFileGetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef*) {
    // Checked before the guard: an object without private data leaves every property to the
    // engine.
    const ZFilePrivate* file = PrivateOf(object);
    if (file == nullptr) {
        return nullptr;
    }
    return GuardScriptCallback<JSValueRef>(context, "ZFile", nullptr, [&]() -> JSValueRef {
        if (JSStringIsEqualToUTF8CString(name, "LastError")) {
            // Reading properties does not reset LastError, so it still reflects the last method
            // call.
            return MakeScriptString(context, file->GetLastErrorText());
        }
        if (JSStringIsEqualToUTF8CString(name, "IsOpen")) {
            return JSValueMakeBoolean(context, file->IsOpen());
        }
        if (JSStringIsEqualToUTF8CString(name, "EOF")) {
            // The stream's end-of-file flag is set only once a read has met the end, not when the
            // position merely reaches it.
            return JSValueMakeBoolean(context, file->IsEOF());
        }
        return nullptr;
    });
}

// The constructor's arguments are ignored; a file is opened only through Open.
JSObjectRef ZFileConstruct(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    // The initialize callback gives the object its private data.
    return JSObjectMake(context, GetZFileClass(), nullptr);
}

JSClassRef CreateZFileClass() {
    // Three properties plus the all-null entry that ends the table.
    static const std::array<JSStaticValue, 4> values{{
        {"EOF", ZFileGetProperty, nullptr, kReadOnlyHidden},
        {"LastError", ZFileGetProperty, nullptr, kReadOnlyHidden},
        {"IsOpen", ZFileGetProperty, nullptr, kReadOnlyHidden},
        {nullptr, nullptr, nullptr, 0},
    }};
    // Five methods plus the terminating entry.
    static const std::array<JSStaticFunction, 6> functions{{
        {"Open", Open, kJSPropertyAttributeNone},
        {"Write", Write, kJSPropertyAttributeNone},
        {"ReadLine", ReadLine, kJSPropertyAttributeNone},
        {"Seek", Seek, kJSPropertyAttributeNone},
        {"Close", Close, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    }};
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "ZFile";
    definition.staticValues = values.data();
    definition.staticFunctions = functions.data();
    definition.initialize = ZFileInitialize;
    definition.finalize = ZFileFinalize;
    definition.hasProperty = ZFileHasProperty;
    definition.getProperty = ZFileGetProperty;
    definition.callAsConstructor = ZFileConstruct;
    return JSClassCreate(&definition);
}

} // namespace

JSClassRef GetZFileClass() {
    // The first context that needs the class creates it, and later contexts share it.
    if (zFileClass == nullptr) {
        zFileClass = CreateZFileClass();
    }
    return zFileClass;
}

void ReleaseZFileClass() {
    if (zFileClass != nullptr) {
        JSClassRelease(zFileClass);
        // Reset so that a later GetZFileClass creates a fresh class.
        zFileClass = nullptr;
    }
}

void RegisterZFileConstructor(JSContextRef context) {
    const CScopedJSString name = CScopedJSString::FromName("ZFile");
    // `new ZFile()` in a script reaches ZFileConstruct through this constructor object.
    const JSObjectRef constructor = JSObjectMakeConstructor(context, GetZFileClass(), ZFileConstruct);
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.Get(), constructor,
                        kJSPropertyAttributeNone, nullptr);
}
