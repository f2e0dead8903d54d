#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"

#include <memory>

class ExportedObject;

// The channel a proxy calls through: holds the exported object, so the object lives as long as the
// proxy does and is released on its own thread after the proxy's last Release.
class ProxyChannel final : public ComObject<ProxyChannel, IProxyChannel> {
public:
    explicit ProxyChannel(std::shared_ptr<ExportedObject> exported) : exported_(std::move(exported)) {}

    HRESULT Call(const std::function<HRESULT(void* object)>& call) override;

private:
    std::shared_ptr<ExportedObject> exported_;
};
