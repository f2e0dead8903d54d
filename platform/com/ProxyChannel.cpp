/*
 * Forwards each proxy call to the exported object the channel holds.
 */
#include "platform/com/ProxyChannel.h"

#include "platform/com/ExportedObject.h"

HRESULT ProxyChannel::Call(const std::function<HRESULT(void* object)>& call) {
    return exported_->Call(call);
}
