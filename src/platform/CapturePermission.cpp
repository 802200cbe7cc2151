/*
 * Answers every permission query from one shared object, built at the first call, that reports
 * access as granted and ignores requests.
 */
#include "platform/CapturePermission.h"

namespace {

class GrantedCapturePermission : public CapturePermission {
public:
    bool isGranted() const override { return true; }
    void request() override {}
};

} // namespace

std::shared_ptr<CapturePermission> CapturePermission::system() {
    static const auto granted = std::make_shared<GrantedCapturePermission>();
    return granted;
}
