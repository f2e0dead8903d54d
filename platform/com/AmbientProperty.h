#pragma once

#include "platform/com/OleControlInterfaces.h"

// Reads an ambient property (DISPID_AMBIENT_DISPLAYNAME, DISPID_AMBIENT_LOCALEID, ...) through the
// IDispatch of a control's client site. E_UNEXPECTED without a site, E_NOINTERFACE when the site has
// no IDispatch, else the result of the site's Invoke.
HRESULT GetAmbientProperty(IOleClientSite* site, DISPID member, VARIANT* value);
