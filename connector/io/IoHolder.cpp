/*
 * Forwards each call to the held device after checking that one exists; CreateIO and SetDevice
 * replace that device.
 */
#include "connector/io/IoHolder.h"

#include "connector/io/DeviceFactory.h"

HRESULT CIoHolder::CreateIO(int32_t type) {
    // The old device is deleted before the new one is made, so two devices never exist at once.
    device_.reset();
    HRESULT result = S_OK;
    // result stays S_OK unless CreateDevice stores an error in it.
    device_ = CreateDevice(type, result);
    return result;
}

HRESULT CIoHolder::Open(const char* device, int32_t timeoutMs, const char* extra) {
    // Every forwarder answers E_UNEXPECTED when there is no device, without touching its
    // arguments, except GetHeldInput, which first zeroes its count.
    return device_ ? device_->Open(device, timeoutMs, extra) : E_UNEXPECTED;
}

HRESULT CIoHolder::Close(int32_t timeoutMs) {
    return device_ ? device_->Close(timeoutMs) : E_UNEXPECTED;
}

HRESULT CIoHolder::ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) {
    return device_ ? device_->ReadSync(buffer, count, timeoutMs) : E_UNEXPECTED;
}

HRESULT CIoHolder::WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) {
    return device_ ? device_->WriteSync(bytes, count, timeoutMs) : E_UNEXPECTED;
}

HRESULT CIoHolder::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable,
                               uint32_t* states, int32_t* stateCount) {
    return device_ ? device_->WaitForData(timeoutMs, cancel, dataAvailable, states, stateCount)
                   : E_UNEXPECTED;
}

HRESULT CIoHolder::GetState(uint32_t* states, int32_t* stateCount) {
    return device_ ? device_->GetState(states, stateCount) : E_UNEXPECTED;
}

HRESULT CIoHolder::SetState(const uint32_t* states, int32_t count) {
    return device_ ? device_->SetState(states, count) : E_UNEXPECTED;
}

HRESULT CIoHolder::ClearRXBuffer() {
    return device_ ? device_->ClearRXBuffer() : E_UNEXPECTED;
}

HRESULT CIoHolder::GetHeldInput(int32_t& count) {
    // Zeroed before the check, so that the no-device case also leaves count at 0.
    count = 0;
    return device_ ? device_->GetHeldInput(count) : E_UNEXPECTED;
}

HRESULT CIoHolder::SetCallbacks(CBaseIO::Callback init, CBaseIO::Callback onClose, void* userData) {
    if (!device_) {
        return E_UNEXPECTED;
    }
    // The holder keeps no copy of the callbacks; they live only on the current device.
    device_->SetCallbacks(init, onClose, userData);
    return S_OK;
}
