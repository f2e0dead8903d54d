#pragma once

#include "connector/pages/PageEvents.h"
#include "connector/pages/PageView.h"
#include "platform/com/ControlInterfaces.h"

#include <array>
#include <string>

// The one entry of the user-interface library (libvarnex2ui.so): a table of functions that
// libvarnex2.so calls once it has loaded the library at the first window it has to show. Keeping
// every toolkit call behind it means a host without a display (or without the toolkit) can use the
// connector without loading either.

enum class PageKind { Connection, Transmission };

// The texts of the About box, in the order of its fields: file description, product version,
// copyright, company and comments.
using AboutTexts = std::array<std::u16string, 5>;

// Writes an error line to the connector's trace log.
using UiTraceFunction = void(const char* text);

struct VarnexUiTable {
    // Starts the toolkit when the host has not (or uses the host's); the toolkit's assertions go
    // to trace. S_OK on the toolkit's thread; 0x80070032 without a display (remembered, not
    // retried); RPC_E_WRONG_THREAD on another thread.
    HRESULT (*start)(UiTraceFunction* trace);
    // Creates a page's window inside parent (the parent's toolkit window) at rect.
    HRESULT(*createPage)
    (PageKind kind, HWND parent, const RECT* rect, IPageEvents* events, IPageView** view);
    // Shows the About box modally over the active window.
    HRESULT (*showAbout)(const AboutTexts& texts);
    // Shows the property frame for one object with the given pages, modally.
    HRESULT (*showPropertyFrame)(const std::u16string& caption, IUnknown* object, const CAUUID& pages);
};

extern "C" {
using VarnexUiEntryFunction = const VarnexUiTable*();
// The exported name of the entry.
inline constexpr const char* kVarnexUiEntryName = "VarnexUiEntry";
}
