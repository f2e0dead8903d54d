#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

// The component the object-model benchmark calls across apartments: one method with a text argument,
// like the connector's packet delivery.
inline constexpr CLSID CLSID_BenchTarget{
    0x6B2D7E11, 0x0C3A, 0x4B5F, {0x8E, 0x21, 0x17, 0x40, 0x00, 0x00, 0x00, 0x01}};
inline constexpr CLSID CLSID_BenchProxyFactory{
    0x6B2D7E11, 0x0C3A, 0x4B5F, {0x8E, 0x21, 0x17, 0x40, 0x00, 0x00, 0x00, 0x02}};

struct IBenchTarget : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x6B2D7E11, 0x0C3A, 0x4B5F, {0x8E, 0x21, 0x17, 0x40, 0x00, 0x00, 0x01, 0x01}};

    // Counts the characters it was given.
    virtual HRESULT Take(BSTR data) = 0;
};
