// Files that a layout names are read only when they are regular files within
// the bound of files read: a FIFO nobody writes to, a folder, a device and a
// file past the bound each leave their control empty, at once, with one log
// line saying why.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file/BoundedFile.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/controls/DuiRichEdit.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

class DuiSystemFileReadUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
        const std::string root = m_folder.Path();
        m_fifo = root + "/pipe.gif";
        m_folderName = root + "/folder.gif";
        m_huge = root + "/huge.gif";
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(m_folderName.c_str(), 0700), 0);
        // Sparse: one byte past the bound costs no disk.
        const int fd = ::open(m_huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(platform::kMaxReadFileBytes) + 1), 0);
        ::close(fd);
    }

    std::string m_fifo;
    std::string m_folderName;
    std::string m_huge;
};

enum class Reader { Image, Animation, RichEdit };

TEST_F(DuiSystemFileReadUiTest, WhatIsNoRegularFileWithinTheBoundLeavesTheControlEmptyWithOneLine) {
    const std::string tooLarge =
        "failed, file larger than " + std::to_string(platform::kMaxReadFileBytes) + " bytes";
    struct Case {
        Reader kind;
        std::string path;
        std::string reason;
        std::string reader;
    };
    const Case cases[] = {
        {Reader::Image, m_fifo, "failed, not a regular file", "DuiSystem::LoadImageFile"},
        {Reader::Image, m_folderName, "failed, not a regular file", "DuiSystem::LoadImageFile"},
        {Reader::Image, "/dev/./zero", "failed, not a regular file", "DuiSystem::LoadImageFile"},
        {Reader::Image, m_huge, tooLarge, "DuiSystem::LoadImageFile"},
        {Reader::Animation, m_fifo, "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::Animation, m_folderName, "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::Animation, "/dev/./zero", "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::Animation, m_huge, tooLarge, "DuiSystem::LoadFileData"},
        {Reader::RichEdit, m_fifo, "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::RichEdit, m_folderName, "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::RichEdit, "/dev/zero", "failed, not a regular file", "DuiSystem::LoadFileData"},
        {Reader::RichEdit, m_huge, tooLarge, "DuiSystem::LoadFileData"},
    };
    for (const Case& c : cases) {
        const std::wstring path = platform::FromUtf8(c.path);
        std::wstring control;
        switch (c.kind) {
            case Reader::Image:
                control = L"<img name=\"c\" pos=\"0,0,40,40\" image=\"" + path + L"\"/>";
                break;
            case Reader::Animation:
                control = L"<animateimg name=\"c\" pos=\"0,0,40,40\" img-gif=\"" + path + L"\"/>";
                break;
            case Reader::RichEdit:
                control = L"<richedit name=\"c\" pos=\"0,0,100,40\" file=\"" + path + L"\"/>";
                break;
        }
        const std::string line = c.reader + " " + c.path + " " + c.reason;
        const int before = CountInLog(line);
        ASSERT_NE(OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>" + control + L"</body></dlg>"),
                  nullptr)
            << c.path;
        switch (c.kind) {
            case Reader::Image:
                ASSERT_NE(FindAs<CControlBaseFont>(L"c"), nullptr);
                EXPECT_EQ(FindAs<CControlBaseFont>(L"c")->GetImage(), nullptr) << c.path;
                break;
            case Reader::Animation:
                ASSERT_NE(FindAs<CDuiAnimateImage>(L"c"), nullptr);
                EXPECT_EQ(FindAs<CDuiAnimateImage>(L"c")->GetImage(), nullptr) << c.path;
                EXPECT_TRUE(FindAs<CDuiAnimateImage>(L"c")->GetFrames().empty()) << c.path;
                break;
            case Reader::RichEdit:
                ASSERT_NE(FindAs<CDuiRichEdit>(L"c"), nullptr);
                EXPECT_TRUE(FindAs<CDuiRichEdit>(L"c")->GetText().IsEmpty()) << c.path;
                break;
        }
        EXPECT_EQ(CountInLog(line) - before, 1) << line;
    }
}

}  // namespace
