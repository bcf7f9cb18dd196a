// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/WindowArguments.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// What is wrong, then the usage.
WindowArguments Refusal(const QCommandLineParser& parser, const QString& text)
{
    WindowArguments refused;
    refused.action = WindowArguments::Action::Refuse;
    refused.text = QStringLiteral("tunehound: ") + text + QLatin1Char('\n') + parser.helpText();
    return refused;
}

}  // namespace

QString MusicCollectionFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QString() : music + QStringLiteral("/Tunehound");
}

WindowArguments ParseWindowArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        "ウィンドウに入力したURLからWebを探索し、見つけたMIDIファイルを保存先のディレクトリ\n"
        "（指定がなければカレントディレクトリ）に保存して演奏します。"));
    const QCommandLineOption directory(
        {QStringLiteral("C"), QStringLiteral("directory")},
        QString::fromUtf8("DIRに保存します（なければ作成します）。"), QStringLiteral("DIR"));
    const QCommandLineOption musicFolder(
        QStringLiteral("music-folder"),
        QString::fromUtf8("音楽フォルダの中のTunehoundに保存します（なければ作成します）。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QString::fromUtf8("この説明を表示して終了します。"));
    const QCommandLineOption version(QStringLiteral("version"), QString::fromUtf8("バージョンを表示して終了します。"));
    parser.addOptions({directory, musicFolder, help, version});

    parser.addPositionalArgument(QStringLiteral("FILE"), QString::fromUtf8("順に一度ずつ演奏するMIDIファイル（収集には加えません）。"),
                                 QStringLiteral("[FILE…]"));

    if (!parser.parse(arguments))
        return Refusal(parser, parser.errorText());
    WindowArguments parsed;
    // Taken from where the program starts, before a folder of the collection is entered.
    for (const QString& file : parser.positionalArguments())
        parsed.files << QFileInfo(file).absoluteFilePath();
    if (parser.isSet(help)) {
        parsed.action = WindowArguments::Action::ShowHelp;
        parsed.text = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = WindowArguments::Action::ShowVersion;
        parsed.text = QStringLiteral("Tunehound Ver " TUNEHOUND_VERSION "\n");
        return parsed;
    }
    if (parser.isSet(musicFolder) && parser.isSet(directory))
        return Refusal(parser, QString::fromUtf8("--music-folder と --directory は一緒に使えません。"));
    if (parser.isSet(musicFolder)) {
        const QString folder = MusicCollectionFolder();
        if (folder.isEmpty())
            return Refusal(parser, QString::fromUtf8("音楽フォルダの場所がわかりません。"));
        parsed.folders << folder;
    }
    parsed.folders << parser.values(directory);
    return parsed;
}
