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

// How wide the box's title shows in the title bar that the window manager draws: the columns of
// its label holding the active title's white text; 0 while none shows. The window manager draws a
// new box's frame as inactive first, grey text on a light grey bar, and draws it active only once
// it has seen the box take the focus, which may be well after the toolkit has: the bar is as light
// as 0xE9 in each channel, so only a lighter pixel counts as the active title's text, and until the
// frame is drawn active no title shows.
int TitleWidthShown(GtkWindow* box) {
    constexpr unsigned char kTitleText = 0xF0;
    Display* display = GuiDisplay();
    const Window label =
        testing_support::TitleLabelOf(display, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(box))));
    if (label == 0) {
        return 0;
    }
    const testing_support::ScreenRect rect = testing_support::ScreenRectOf(display, label);
    const wxImage pixels = testing_support::ScreenPixels(wxRect(rect.x, rect.y, rect.width, rect.height));
    int first = pixels.GetWidth();
    int last = -1;
    for (int x = 0; x < pixels.GetWidth(); ++x) {
        for (int y = 0; y < pixels.GetHeight(); ++y) {
            if (std::min({pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y)}) >= kTitleText) {
                first = std::min(first, x);
                last = x;
            }
        }
    }
    return last < first ? 0 : last - first + 1;
}

// The screen's rectangle of a widget of the box.
wxRect ScreenRectOf(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    return wxRect(originX + x, originY + y, gtk_widget_get_allocated_width(widget),
                  gtk_widget_get_allocated_height(widget));
}

std::string Described(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// The box's message and the area through which it shows: the area that scrolls it, else the box.
struct ShownText {
    GtkWidget* label = nullptr;
    GtkWidget* area = nullptr;
};

ShownText ShownTextOf(GtkWindow* box) {
    for (GtkWidget* widget : MappedWidgetsOf(GTK_WIDGET(box))) {
        if (GTK_IS_LABEL(widget) && gtk_widget_get_ancestor(widget, GTK_TYPE_BUTTON) == nullptr) {
            GtkWidget* scrolled = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
            return {widget, scrolled != nullptr ? scrolled : GTK_WIDGET(box)};
        }
    }
    return {};
}

// Where the message's last line is on the screen, as the label draws it, whether or not the label
// shows there.
wxRect LastLineOf(const ShownText& text) {
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(text.label));
    PangoLayoutIter* lines = pango_layout_get_iter(layout);
    while (pango_layout_iter_next_line(lines)) {
    }
    PangoRectangle line{};
    pango_layout_iter_get_line_extents(lines, nullptr, &line);
    pango_layout_iter_free(lines);
    pango_extents_to_pixels(&line, nullptr);
    int layoutX = 0;
    int layoutY = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(text.label), &layoutX, &layoutY);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(text.label), &originX, &originY);
    return wxRect(originX + layoutX + line.x, originY + layoutY + line.y, line.width, line.height);
}

// Whether the user sees the message's last line: it lies within the label, the area that shows
// the label and the screen, and text is drawn there.
bool LastLineShows(const ShownText& text) {
    const wxRect line = LastLineOf(text);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    if (!ScreenRectOf(text.area).Contains(line) || !ScreenRectOf(text.label).Contains(line) ||
        !screen.Contains(line)) {
        return false;
    }
    const wxImage pixels = testing_support::ScreenPixels(line);
    for (int x = 0; x < pixels.GetWidth(); ++x) {
        for (int y = 0; y < pixels.GetHeight(); ++y) {
            if (std::max({pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y)}) < 0x80) {
                return true;
            }
        }
    }
    return false;
}

void TurnWheelDown() {
    Display* display = GuiDisplay();
    XTestFakeButtonEvent(display, 5, True, CurrentTime);
    XTestFakeButtonEvent(display, 5, False, CurrentTime);
    XSync(display, False);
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

// A short box is wide enough for the title bar to show its whole title, as a wide box shows it.
TEST_F(ScriptMessageBoxTest, AShortBoxShowsItsWholeTitle) {
    int wholeTitle = 0;
    Answer("MessageBox('" + std::string(60, 'w') + "', MB_OK)", [&](GtkWindow* box) {
        EXPECT_TRUE(YieldUntil([&] { return TitleWidthShown(box) > 0; })) << "no title shows";
        wholeTitle = TitleWidthShown(box);
        Click(shownButtons_.at(0));
    });
    for (const char* call : {"MessageBox('Hi', MB_OK)", "MessageBox('', MB_OK | MB_ICONINFORMATION)"}) {
        SCOPED_TRACE(call);
        int shown = 0;
        Answer(call, [&](GtkWindow* box) {
            EXPECT_TRUE(YieldUntil([&] { return (shown = TitleWidthShown(box)) == wholeTitle; }))
                << "the title shows " << shown << " pixels wide, whole it is " << wholeTitle;
            Click(shownButtons_.at(0));
        });
    }
}

// Text that does not fit the screen shows in an area within the screen that scrolls, by the wheel
// or by the keys, until its last line shows; a word wider than the box is wrapped, and the buttons
// stay on the screen.
TEST_F(ScriptMessageBoxTest, TextThatDoesNotFitTheScreenScrollsToItsLastLine) {
    const std::string word = std::string(2999, 'x') + "y";
    std::string lines;
    for (int line = 1; line <= 80; ++line) {
        lines += "line " + std::to_string(line);
    }
    const struct {
        const char* name;
        std::string text;  // a script expression
        std::string shown; // the text without its line breaks
        std::function<void(const ShownText&)> scroll;
    } cases[] = {
        {"80 lines by the wheel", "Array.from({length: 80}, (_, i) => 'line ' + (i + 1)).join('\\n')", lines,
         [](const ShownText& text) {
             const wxRect area = ScreenRectOf(text.area);
             MovePointer(area.x + area.width / 2, area.y + area.height / 2);
             // Turned until the last line shows, or the text moves no more.
             for (bool moved = true; moved && !LastLineShows(text);) {
                 const int before = LastLineOf(text).y;
                 TurnWheelDown();
                 moved = YieldUntil([&] { return LastLineOf(text).y != before; });
             }
         }},
        {"a 3000-character word by the keys", "'" + word + "'", word,
         [](const ShownText&) {
             PressKey(XK_Tab);
             PressKey(XK_End);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = Answer("MessageBox(" + c.text + ", MB_OK)", [&](GtkWindow* box) {
            const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
            EXPECT_TRUE(testing_support::ShowsWhole(GuiDisplay(),
                                                    GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(box)))))
                << "the box reaches beyond the screen";
            const ShownText text = ShownTextOf(box);
            EXPECT_LE(ScreenRectOf(text.label).width, ScreenRectOf(text.area).width)
                << "the text is cut at the side";
            EXPECT_FALSE(LastLineShows(text)) << "all the text fits: nothing to scroll";
            c.scroll(text);
            EXPECT_TRUE(YieldUntil([&] { return LastLineShows(text); }))
                << "the last line is at " << Described(LastLineOf(text)) << ", the area that shows it at "
                << Described(ScreenRectOf(text.area));
            ASSERT_EQ(shownButtons_.size(), 1u);
            EXPECT_TRUE(screen.Contains(wxPoint(shownButtons_[0].x, shownButtons_[0].y)));
            Click(shownButtons_[0]);
        });
        EXPECT_EQ(got, "1");
        // Line breaks aside, which wrapping adds: the whole text.
        std::string message = shownMessage_;
        std::erase(message, '\n');
        EXPECT_EQ(message, c.shown);
    }
}
