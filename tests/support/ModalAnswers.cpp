#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace testing_support {

ScopedModalAnswers::ScopedModalAnswers() { Register(); }

ScopedModalAnswers::~ScopedModalAnswers() {
    Unregister();
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " answered dialogs never came";
}

void ScopedModalAnswers::Answer(int result) {
    answers_.push_back([result](wxDialog&) { return result; });
}

void ScopedModalAnswers::Answer(Responder responder) { answers_.push_back(std::move(responder)); }

void ScopedModalAnswers::ShowNext() {
    answers_.push_back([](wxDialog&) { return static_cast<int>(wxID_NONE); });
}

int ScopedModalAnswers::RunModal(wxDialog& dialog, std::function<void()> driver) {
    answers_.push_front([](wxDialog&) { return static_cast<int>(wxID_NONE); });
    wxTheApp->CallAfter([&dialog, driver = std::move(driver)] {
        driver();
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the driver left \"" << dialog.GetTitle().utf8_str() << "\" open";
            dialog.EndModal(wxID_ABORT);
        }
    });
    return dialog.ShowModal();
}

int ScopedModalAnswers::Enter(wxDialog* dialog) {
    ShownDialog record;
    record.title = dialog->GetTitle();
    if (auto* messageBox = dynamic_cast<wxMessageDialog*>(dialog)) {
        record.isMessageBox = true;
        record.message = messageBox->GetMessage();
        record.extendedMessage = messageBox->GetExtendedMessage();
    }
    shown_.push_back(record);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog \"" << record.title.utf8_str() << "\": " << record.message.utf8_str();
        return wxID_CANCEL;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(*dialog);
}

void ScopedModalAnswers::Exit(wxDialog*) {}

} // namespace testing_support
