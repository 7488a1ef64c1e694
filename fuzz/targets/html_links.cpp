// The HTML view's links: the input is the address a page navigates to. It
// is taken as a pseudo-link from a page of the program folder (acted on)
// and from a page elsewhere (refused), and its gen-link arguments are read
// and checked: none holds a comma or starts or ends with a blank, and a gen
// link is read only from four arguments up.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "mainwnd/DuiHtmlViewCtrl.h"
#include "mainwnd/HtmlWebView.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Takes every notification as its receiver would, and owns what it must.
class LinkReceiver : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& name, UINT, WPARAM, LPARAM lParam) override {
        if (name == L"tp.online.service") {
            std::unique_ptr<std::string> code(reinterpret_cast<std::string*>(lParam));
            count += code->size();
        } else if (name == L"tp.html.link.gen") {
            const auto* info = reinterpret_cast<const HtmlGenLinkInfo*>(lParam);
            count += info->second.size() + info->third.size();
        } else {
            for (const std::string& text : *reinterpret_cast<const std::vector<std::string>*>(lParam)) {
                count += text.size();
            }
        }
        return 0;
    }
    std::size_t count = 0;
};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

void CheckArguments(const CString& url) {
    std::vector<CString> arguments;
    if (!CHtmlWebView::ParseLinkArguments(url, L"$GEN(", arguments)) {
        if (!arguments.empty()) {
            std::abort();
        }
        return;
    }
    for (const CString& argument : arguments) {
        const int length = argument.GetLength();
        if (argument.Find(L',') >= 0 ||
            (length > 0 && (IsBlank(argument[0]) || IsBlank(argument[length - 1])))) {
            std::abort();
        }
    }
    HtmlGenLinkInfo info;
    if (CHtmlWebView::ParseGenLink(url, info) != (arguments.size() >= 4)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DuiSystem* toolkit = fuzzsupport::NewToolkit();
    (void)toolkit;
    const CString url = fuzzsupport::Text(data, size);
    CheckArguments(url);

    CString folder = DuiSystem::GetExePath();
    folder.Replace(L'\\', L'/');
    LinkReceiver receiver;
    CDuiObject parent;
    parent.SetDuiHandler(&receiver);
    CHtmlWebView view;
    view.SetParentObject(&parent);
    view.OnPseudoLink(url, L"file://" + folder + L"USER/news.html");
    view.OnPseudoLink(url, L"https://elsewhere.example.com/page.html");
    parent.SetDuiHandler(nullptr);
    return 0;
}
