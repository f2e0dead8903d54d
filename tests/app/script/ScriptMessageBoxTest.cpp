// A script's MessageBox as the operator meets it: the real box on screen under a window manager,
// answered with real keys and clicks through XTest (its buttons, Return, Escape, the title bar's
// close button), and what the script gets back.
#include "app/script/AcquisitionScript.h"
#include "tests/app/script/EvaluatingScripts.h"
#include "tests/app/script/RecordingScriptView.h"
#include "tests/support/GuiTest.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "tests/support/X11WindowTree.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace script_test;
using testing_support::YieldUntil;

constexpr const char* kBoxTitle = "Calvaro Dravik";

Display* GuiDisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// A button as the user sees it: its text and where it is on the screen.
struct ShownButton {
    std::string label;
    GtkWidget* widget;
    int x; // the centre, in screen coordinates
    int y;
};

// The box on screen: the top-level window of this process with the program's caption.
GtkWindow* ShownBox() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* box = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_mapped(GTK_WIDGET(window)) &&
            g_strcmp0(gtk_window_get_title(window), kBoxTitle) == 0) {
            box = window;
        }
    }
    g_list_free(windows);
    return box;
}

void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& widgets) {
    widgets.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer found) {
                CollectWidgets(child, *static_cast<std::vector<GtkWidget*>*>(found));
            },
            &widgets);
    }
}

// The mapped widgets at and below `widget`, internal children (a dialog's button row) included.
std::vector<GtkWidget*> MappedWidgetsOf(GtkWidget* widget) {
    std::vector<GtkWidget*> widgets;
    CollectWidgets(widget, widgets);
    std::erase_if(widgets, [](GtkWidget* w) { return !gtk_widget_get_mapped(w); });
    return widgets;
}

std::string LabelOf(GtkWidget* button) {
    for (GtkWidget* widget : MappedWidgetsOf(button)) {
        if (GTK_IS_LABEL(widget)) {
            return gtk_label_get_text(GTK_LABEL(widget));
        }
    }
    return {};
}

// The box's buttons, left to right.
std::vector<ShownButton> ButtonsOf(GtkWindow* box) {
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(box)), &originX, &originY);
    std::vector<ShownButton> buttons;
    for (GtkWidget* widget : MappedWidgetsOf(GTK_WIDGET(box))) {
        if (!GTK_IS_BUTTON(widget)) {
            continue;
        }
        int x = 0;
        int y = 0;
        gtk_widget_translate_coordinates(widget, GTK_WIDGET(box), 0, 0, &x, &y);
        buttons.push_back({LabelOf(widget), widget, originX + x + gtk_widget_get_allocated_width(widget) / 2,
                           originY + y + gtk_widget_get_allocated_height(widget) / 2});
    }
    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return buttons;
}

// The texts of the box outside its buttons: the message.
std::string MessageOf(GtkWindow* box) {
    std::string message;
    for (GtkWidget* widget : MappedWidgetsOf(GTK_WIDGET(box))) {
        if (GTK_IS_LABEL(widget) && gtk_widget_get_ancestor(widget, GTK_TYPE_BUTTON) == nullptr) {
            message += gtk_label_get_text(GTK_LABEL(widget));
        }
    }
    return message;
}

std::string Joined(const std::vector<ShownButton>& buttons) {
    std::string labels;
    for (const ShownButton& button : buttons) {
        labels += (labels.empty() ? "" : " ") + button.label;
    }
    return labels;
}

void PressKey(KeySym key) {
    Display* display = GuiDisplay();
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void MovePointer(int x, int y) {
    Display* display = GuiDisplay();
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void PressAndReleaseButton() {
    Display* display = GuiDisplay();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// A click on a button of the box, once the button shows that the pointer is over it: a press
// before the toolkit has seen the pointer arrive would not count as a click on it.
void Click(const ShownButton& button) {
    MovePointer(button.x, button.y);
    EXPECT_TRUE(YieldUntil([&] {
        return (gtk_widget_get_state_flags(button.widget) & GTK_STATE_FLAG_PRELIGHT) != 0;
    })) << "the pointer never showed over "
        << button.label;
    PressAndReleaseButton();
}

// A click on the close button that the window manager draws in the box's title bar.
void ClickCloseButtonOf(GtkWindow* box) {
    Display* display = GuiDisplay();
    const Window client = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(box)));
    const Window close = testing_support::CloseButtonOf(display, client);
    ASSERT_NE(close, 0u) << "the title bar has no close button";
    const auto [x, y] = testing_support::ScreenCentreOf(display, close);
    MovePointer(x, y);
    PressAndReleaseButton();
}

// Ends a box still up long after its answer (a test fault, or an answer the box never took), so
// that the test fails instead of hanging; the toolkit's own message dialog and a dialog of wx's
// both end.
class BoxWatchdog {
public:
    BoxWatchdog() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            GtkWindow* box = ShownBox();
            if (box == nullptr || std::chrono::steady_clock::now() - started_ < 20s) {
                return;
            }
            ADD_FAILURE() << "the box was still up 20 s after it came";
            if (GTK_IS_DIALOG(box)) {
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
            }
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal()) {
                    dialog->EndModal(wxID_ABORT);
                }
            }
        });
        timer_.Start(250);
    }

private:
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    wxTimer timer_;
};

class ScriptMessageBoxTest : public testing::Test {
protected:
    ScriptMessageBoxTest() { EXPECT_TRUE(script_.Start(EvaluatingScripts())); }

    // Evaluates the script's `call`, which opens a box; once the box is on screen with the
    // keyboard, notes what it shows and lets `answer` act on it. Returns what the script got.
    std::string Answer(const std::string& call, const std::function<void(GtkWindow*)>& answer) {
        shownButtons_.clear();
        shownMessage_.clear();
        // Runs inside the box's modal loop, and must return for the box to take the input: an end
        // inside a loop of the driver's own would end that loop instead of the box's.
        wxTheApp->CallAfter([this, answer] {
            const bool ready = YieldUntil(
                [] {
                    GtkWindow* box = ShownBox();
                    return box != nullptr && gtk_window_is_active(box) &&
                           gdk_window_is_viewable(gtk_widget_get_window(GTK_WIDGET(box)));
                },
                10s);
            ASSERT_TRUE(ready) << "no box came with the keyboard";
            GtkWindow* box = ShownBox();
            shownButtons_ = ButtonsOf(box);
            shownMessage_ = MessageOf(box);
            answer(box);
        });
        const BoxWatchdog watchdog;
        view_.lines.clear();
        script_.RunOnData(call.c_str());
        EXPECT_EQ(ShownBox(), nullptr) << "the box is still on screen";
        return view_.lines.size() == 1 ? view_.lines[0].text : "(no single line)";
    }

    // The button of the box shown last labelled `label`.
    const ShownButton* ShownButtonLabelled(const std::string& label) const {
        const auto found = std::find_if(shownButtons_.begin(), shownButtons_.end(),
                                        [&](const ShownButton& button) { return button.label == label; });
        return found == shownButtons_.end() ? nullptr : &*found;
    }

    CRecordingScriptView view_;
    CAcquisitionScript script_{view_};
    std::vector<ShownButton> shownButtons_;
    std::string shownMessage_;
};

// What each button set offers, left to right (the toolkit's order: the affirmative answer at the
// right end), and what the script gets from each button.
struct ButtonSet {
    const char* flags;
    const char* labels;
};
constexpr ButtonSet kButtonSets[] = {
    {"MB_OK", "OK"},
    {"MB_OKCANCEL", "Cancel OK"},
    {"MB_ABORTRETRYIGNORE", "Abort Retry Ignore"},
    {"MB_YESNOCANCEL", "No Cancel Yes"},
    {"MB_YESNO", "No Yes"},
    {"MB_RETRYCANCEL", "Cancel Retry"},
};
const std::map<std::string, std::string> kAnswerOfButton = {
    {"OK", "1"}, {"Cancel", "2"}, {"Abort", "3"}, {"Retry", "4"}, {"Ignore", "5"}, {"Yes", "6"}, {"No", "7"},
};

} // namespace

TEST_F(ScriptMessageBoxTest, EachButtonAnswersItsOwnValue) {
    for (const ButtonSet& set : kButtonSets) {
        std::string label;
        std::istringstream labels(set.labels);
        while (labels >> label) {
            SCOPED_TRACE(std::string(set.flags) + ", " + label);
            const std::string got =
                Answer("MessageBox('Which one?', " + std::string(set.flags) + ")", [&](GtkWindow*) {
                    const ShownButton* button = ShownButtonLabelled(label);
                    ASSERT_NE(button, nullptr);
                    Click(*button);
                });
            EXPECT_EQ(Joined(shownButtons_), set.labels);
            EXPECT_EQ(got, kAnswerOfButton.at(label));
        }
    }
}

// A box closed without a button answers only what it offers: Cancel where it has one, else what it
// answers once the program is ending and nobody may be there, the answer that lets the least
// happen (OK, the only one, for an OK box; No; Abort).
TEST_F(ScriptMessageBoxTest, ABoxClosedWithoutAButtonAnswersWhatItOffers) {
    const std::map<std::string, std::string> closedAnswers = {
        {"MB_OK", "1"},          {"MB_OKCANCEL", "2"}, {"MB_ABORTRETRYIGNORE", "3"},
        {"MB_YESNOCANCEL", "2"}, {"MB_YESNO", "7"},    {"MB_RETRYCANCEL", "2"},
    };
    const struct {
        const char* name;
        std::function<void(GtkWindow*)> close;
    } closings[] = {
        {"Escape", [](GtkWindow*) { PressKey(XK_Escape); }},
        {"the title bar's close button", [](GtkWindow* box) { ClickCloseButtonOf(box); }},
    };
    for (const auto& closing : closings) {
        for (const ButtonSet& set : kButtonSets) {
            SCOPED_TRACE(std::string(set.flags) + " closed by " + closing.name);
            EXPECT_EQ(Answer("MessageBox('Stop & think', " + std::string(set.flags) + ")", closing.close),
                      closedAnswers.at(set.flags));
            EXPECT_EQ(Joined(shownButtons_), set.labels);
            EXPECT_EQ(shownMessage_, "Stop & think");
        }
    }
}

// Return answers the default button that the flags name; a default beyond the set's buttons is the
// first.
TEST_F(ScriptMessageBoxTest, ReturnAnswersTheDefaultButton) {
    const struct {
        const char* flags;
        const char* answer;
    } cases[] = {
        {"MB_OK", "1"},
        {"MB_OKCANCEL | MB_DEFBUTTON2", "2"},
        {"MB_ABORTRETRYIGNORE", "3"},
        {"MB_ABORTRETRYIGNORE | MB_DEFBUTTON2", "4"},
        {"MB_ABORTRETRYIGNORE | MB_DEFBUTTON3", "5"},
        {"MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION", "2"},
        {"MB_YESNO | MB_DEFBUTTON2", "7"},
        {"MB_YESNO | MB_DEFBUTTON3", "6"},
        {"MB_RETRYCANCEL | MB_ICONSTOP", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Answer("MessageBox('Go on?', " + std::string(c.flags) + ")",
                         [](GtkWindow*) { PressKey(XK_Return); }),
                  c.answer);
    }
}
