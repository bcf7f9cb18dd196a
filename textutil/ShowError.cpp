// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/ShowError.h"

#include "platform/Window.h"

namespace {

thread_local MessageReport threadReport = nullptr;

}  // namespace

const char* ErrorText(int code)
{
    switch (code) {
    case 103:
        return "ファイルの書き込みに失敗しました。";
    case 104:
        return "インターネットの接続に失敗しました。";
    case 105:
        return "URLのリストが空です。URLを追加してください。";
    default:
        return "エラーが起きました。";
    }
}

int ShowError(int code)
{
    ShowMessageText(ErrorText(code));
    return 1;
}

void ShowMessageText(const std::string& text)
{
    if (threadReport)
        threadReport(text);
    else
        ActiveWindow().ShowMessage(text);
}

void SetThreadMessageReport(MessageReport report)
{
    threadReport = report;
}
