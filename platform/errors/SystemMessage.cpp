/*
 * Finds the fixed English text for a Windows error number or HRESULT by its code. A failure
 * HRESULT of the Win32 facility is cut to its low 16 bits and looked up among the plain error
 * numbers, a code up to 0xFFFF is looked up there as it is, and anything else is looked up by full
 * value among the HRESULTs of other facilities. A code in no table gives nullopt; a text found is
 * a view of a string literal, so it stays valid for the whole run of the program.
 */
#include "platform/errors/SystemMessage.h"

namespace platform {
namespace {

// One code and its message; lookups compare the code for equality, so the order of entries would
// matter only if a code were listed twice.
struct MessageEntry {
    uint32_t code;
    // Every text is a string literal, so a view handed out never dangles.
    std::string_view text;
};

// Error numbers (and Winsock numbers) below 0x10000; their HRESULT forms 0x8007xxxx find them too.
constexpr MessageEntry kErrorMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {19, "The media is write protected."},
    {20, "The system cannot find the device specified."},
    {21, "The device is not ready."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {170, "The requested resource is in use."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {223, "The file size exceeds the limit allowed and cannot be saved."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {288, "Attempt to release mutex not owned by caller."},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {998, "Invalid access to memory location."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1155, "No application is associated with the specified file for this operation."},
    {1167, "The device is not connected."},
    {1168, "Element not found."},
    {1223, "The operation was canceled by the user."},
    {1226, "The network connection was gracefully closed."},
    {1236, "The network connection was aborted by the local system."},
    {1409, "Hot key is already registered."},
    {1460, "This operation returned because the timeout period expired."},
    {1804, "The specified datatype is invalid."},
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10009, "The file handle supplied is not valid."},
    {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10014, "The system detected an invalid pointer address in attempting to use a pointer argument in a "
            "call."},
    {10022, "An invalid argument was supplied."},
    {10024, "Too many open sockets."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10036, "A blocking operation is currently executing."},
    {10037, "An operation was attempted on a non-blocking socket that already had an operation in "
            "progress."},
    {10038, "An operation was attempted on something that is not a socket."},
    {10039, "A required address was omitted from an operation on a socket."},
    {10040, "A message sent on a datagram socket was larger than the internal message buffer or some other "
            "network limit, or the buffer used to receive a datagram into was smaller than the datagram "
            "itself."},
    {10041, "A protocol was specified in the socket function call that does not support the semantics of "
            "the socket type requested."},
    {10042, "An unknown, invalid, or unsupported option or level was specified in a getsockopt or "
            "setsockopt call."},
    {10043, "The requested protocol has not been configured into the system, or no implementation for it "
            "exists."},
    {10045, "The attempted operation is not supported for the type of object referenced."},
    {10047, "An address incompatible with the requested protocol was used."},
    {10048, "Only one usage of each socket address (protocol/network address/port) is normally permitted."},
    {10049, "The requested address is not valid in its context."},
    {10050, "A socket operation encountered a dead network."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10052, "The connection has been broken due to keep-alive activity detecting a failure while the "
            "operation was in progress."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10055, "An operation on a socket could not be performed because the system lacked sufficient buffer "
            "space or because a queue was full."},
    {10056, "A connect request was made on an already connected socket."},
    {10057, "A request to send or receive data was disallowed because the socket is not connected and "
            "(when sending on a datagram socket using a sendto call) no address was supplied."},
    {10058, "A request to send or receive data was disallowed because the socket had already been shut "
            "down in that direction with a previous shutdown call."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a "
            "period of time, or established connection failed because connected host has failed to "
            "respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {10064, "A socket operation failed because the destination host was down."},
    {10065, "A socket operation was attempted to an unreachable host."},
    {10109, "The specified class was not found."},
    {11001, "No such host is known."},
    {11002, "This is usually a temporary error during hostname resolution and means that the local server "
            "did not receive a response from an authoritative server."},
    {11003, "A non-recoverable error occurred during a database lookup."},
    {11004, "The requested name is valid, but no data of the requested type was found."},
};

// HRESULTs of other facilities, by their full value.
constexpr MessageEntry kHresultMessages[] = {
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80010108, "The object invoked has disconnected from its clients."},
    {0x80020003, "Member not found."},
    {0x80020004, "Parameter not found."},
    {0x80020005, "Type mismatch."},
    {0x80020006, "Unknown name."},
    {0x80020009, "Exception occurred."},
    {0x8002000A, "Out of present range."},
    {0x8002000B, "Invalid index."},
    {0x8002000E, "Invalid number of parameters."},
    {0x8002000F, "Parameter not optional."},
    {0x80040007, "Uninitialized object"},
    {0x80040110, "Class does not support aggregation (or class object is remote)"},
    {0x80040111, "ClassFactory cannot supply requested class"},
    {0x80040154, "Class not registered"},
    {0x80040155, "Interface not registered"},
    {0x800401E4, "Invalid syntax"},
    {0x800401F0, "CoInitialize has not been called."},
    {0x800401F3, "Invalid class string"},
};

// Keeps the upper 16 bits of an HRESULT: the severity and flag bits and the facility. Comparing
// them whole means a code with the Win32 facility but the severity bit clear, such as 0x00070005,
// is not cut down; being above 0xFFFF it then goes to the HRESULT table, where it finds nothing.
constexpr uint32_t kWin32FacilityMask = 0xFFFF0000u;
// The upper half that HRESULT_FROM_WIN32 gives every nonzero Win32 error: failure severity with
// facility 7.
constexpr uint32_t kWin32Facility = 0x80070000u;

// A plain linear search that returns the text of the first entry with exactly this code, or
// nullopt; no ordering of the tables is relied on.
template <size_t N>
std::optional<std::string_view> Find(const MessageEntry (&table)[N], uint32_t code) {
    for (const auto& entry : table) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return std::nullopt;
}

} // namespace

// A Win32 error number and an HRESULT arrive in the same parameter; which table is searched
// depends only on the value of the code.
std::optional<std::string_view> SystemMessageText(uint32_t code) {
    // Example: 0x80070005 masks to 5 and gives "Access is denied."; a Winsock error wrapped the
    // same way, 0x80072749, masks to 10057 and gives the not-connected text.
    if ((code & kWin32FacilityMask) == kWin32Facility) {
        // The table holds bare numbers, not HRESULTs, so the unmasked code would never match; the
        // mask drops nothing for the numbers listed, since all lie below 0x10000.
        return Find(kErrorMessages, code & 0xFFFFu);
    }
    // Plain error numbers and Winsock numbers, such as 10061 for a refused connection. S_OK is 0
    // and so reads as "The operation completed successfully."; a number in range but not listed
    // gives nullopt.
    if (code <= 0xFFFFu) {
        return Find(kErrorMessages, code);
    }
    // What remains is matched by full value: 0x80040154 gives "Class not registered". A failure
    // HRESULT of an unlisted facility or value, and any code from 0x10000 up to the failure range,
    // gives nullopt.
    return Find(kHresultMessages, code);
}

} // namespace platform
