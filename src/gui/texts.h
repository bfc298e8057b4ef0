// Texts the desktop program shows, by their resource numbers where it has them.
#pragma once

#include <string_view>

namespace kovalt::gui::text {

// Documents.
inline constexpr std::string_view kDocumentName = "Kovalt";
// Qt file dialogs read the pattern inside the parentheses, so only *.kvt files are listed; the
// label itself is written in half-width katakana.
inline constexpr std::string_view kFileFilter = "Kovalt ﾌｧｲﾙ (*.kvt)";
// %1 is a placeholder, filled through QString::arg wherever this text is used.
inline constexpr std::string_view kAskToSave = "%1 への変更を保存しますか?";
inline constexpr std::string_view kSaveEditedList =  // 214
    "編集されたリストビューの比較結果も保存しますか？";
// A string_view holds the literal's bytes in the execution character set; in UTF-8 each of these
// kana and kanji takes three bytes, so size() counts bytes, not characters.
inline constexpr std::string_view kSaveFailed = "ファイルを保存できませんでした。";
inline constexpr std::string_view kUnknownParameter = "認識できないパラメータです";  // 274

// Status bar panes 301, 302, 303 and 300.
inline constexpr std::string_view kPaneInfo1 = "Information 1";
inline constexpr std::string_view kPaneInfo2 = "Informaition 2";
inline constexpr std::string_view kPaneProgress = "Progress Area";
inline constexpr std::string_view kPaneListCount = "Result of List count";
inline constexpr std::string_view kReady = "レディ";
inline constexpr std::string_view kProcessEnd = "Process end";
// %1 receives the file count through QString::arg.
inline constexpr std::string_view kFileCount = "%1 File(s)";

// Tooltips 115 to 123.
inline constexpr std::string_view kTipAdd = "入力フォルダー名を左リストへ追加";
inline constexpr std::string_view kTipModify = "選択位置フォルダー名を修正";
inline constexpr std::string_view kTipDelete = "選択位置フォルダーを削除";
inline constexpr std::string_view kTipRotate =
    "ローテイト（基準フォルダを最下行へ、比較フォルダを１つ上へ）";
inline constexpr std::string_view kTipDuplicate = "比較先に存在しない場合もコピーします";
inline constexpr std::string_view kTipSubfolderOp = "サブフォルダの作成・削除処理を含みます";
inline constexpr std::string_view kTipAttribute =
    "コピー時、元ファイルに読み取り専用属性が付いていた場合取り去ります";
inline constexpr std::string_view kTipFolderChooser = "フォルダー選択ダイアログ";
inline constexpr std::string_view kTipArchiveChooser = "書庫ファイル選択ダイアログ";

// Form 101.
inline constexpr std::string_view kGroupFolders = "同期フォルダの設定";
inline constexpr std::string_view kFolderInputLabel = "フォルダ入力";
inline constexpr std::string_view kIncludeSubfolders = "サブフォルダも対象にする";
inline constexpr std::string_view kGroupTargets = "同期をとる対象の設定";
inline constexpr std::string_view kGroupOptions = "同期オプション";
inline constexpr std::string_view kDuplicateCopy = "複製コピー";
inline constexpr std::string_view kSubfolderOperation = "サブフォルダ操作";
inline constexpr std::string_view kAttributeOperation = "属性操作";
inline constexpr std::string_view kGroupDisplayFilter = "表示絞り込み";
inline constexpr std::string_view kFilterAll = "全データ";
inline constexpr std::string_view kFilterActions = "更新対象のみ表示";    // 158
inline constexpr std::string_view kFilterDeletions = "削除対象のみ表示";  // 159
inline constexpr std::string_view kFilterMissing = "比較先に存在しない";
inline constexpr std::string_view kFilterNewer = "比較先が新しい";
inline constexpr std::string_view kGroupColumns = "カラム";
inline constexpr std::string_view kSizeShown = "サイズ表示";
inline constexpr std::string_view kFit = "Fit";
inline constexpr std::string_view kGroupOption = "オプション";
inline constexpr std::string_view kCompressedBackup = "圧縮バックアップ";
// The three backup destinations: default, to the base folder, and to a folder that has been set.
inline constexpr std::string_view kBackupDefault = "デフォルト";          // 146
inline constexpr std::string_view kBackupToBase = "基準フォルダへ";       // 147
inline constexpr std::string_view kBackupToFixed = "設定したフォルダへ";  // 148
inline constexpr std::string_view kChooseSyncFolder =  // 133
    "同期をとりたいフォルダを選択してください";
// These filter labels have no space before the parenthesis; Qt still takes the pattern from inside
// it.
inline constexpr std::string_view kLzhFilter = "LZHファイル(*.lzh)";  // 134
inline constexpr std::string_view kZipFilter = "ZIPファイル(*.zip)";  // 265
inline constexpr std::string_view kCabFilter = "CABファイル(*.cab)";  // 135
inline constexpr std::string_view kAllFilter = "すべてのファイル(*.*)";  // 136

// Filter panel.
inline constexpr std::string_view kKindExtension = "拡張子";      // 258 (and the radio row)
inline constexpr std::string_view kKindFile = "ファイル";          // 259
inline constexpr std::string_view kKindFolder = "フォルダー";      // 260
inline constexpr std::string_view kRowFileName = "ファイル名";
inline constexpr std::string_view kRowFolderName = "フォルダ名";
inline constexpr std::string_view kModeOnlyWord = "指定";  // 256
// kModeExceptWord and kRadioExcept hold the same text but stay separate constants, so either can
// change without the other.
inline constexpr std::string_view kModeExceptWord = "除く";  // 257
inline constexpr std::string_view kRadioAll = "すべて";
inline constexpr std::string_view kRadioOnly = "指定のみ";
inline constexpr std::string_view kRadioExcept = "除く";
inline constexpr std::string_view kInputLabel = "入力";
inline constexpr std::string_view kAdd = "追加";
inline constexpr std::string_view kRemove = "削除";
// Meant as the hint shown in an empty input box: enter an extension, then press Enter.
inline constexpr std::string_view kSetPlaceholder = "拡張子を入力してEnter";  // 125
inline constexpr std::string_view kAlreadySet = "すでにセットされています。";  // 137
// Holds the same word as kKindExtension followed by the word for input.
inline constexpr std::string_view kExtensionInput = "拡張子入力";  // 138
inline constexpr std::string_view kChooseFilterFolder =  // 277
    "指定または除外したいフォルダ名称を選択します";

// Folder list.
inline constexpr std::string_view kFolderColumn = "同期をとるフォルダ（絶対パス）のリスト";
inline constexpr std::string_view kFolderMenuRemove = "リストから削除";
inline constexpr std::string_view kFolderMenuExplorer = "エクスプローラ";
inline constexpr std::string_view kFolderMenuFtpTool = "FTPツール１の起動";
inline constexpr std::string_view kFolderMenuDrive = "ドライブ文字";
inline constexpr std::string_view kFolderMenuUp = "UP";
inline constexpr std::string_view kFolderMenuDown = "DOWN";
// PendingCommandName in view_commands.cpp returns its own literal with this same text for
// kIdDisconnect; it does not read this constant.
inline constexpr std::string_view kFolderMenuDisconnect = "切断";  // 241

// Result list.
inline constexpr std::string_view kColName = "ファイル名";
inline constexpr std::string_view kColResult = "比較結果";
inline constexpr std::string_view kColBaseTime = "基準ﾀｲﾑｽﾀﾝﾌﾟ";
inline constexpr std::string_view kColSize = "サイズ";  // 124
inline constexpr std::string_view kColCompTime = "比較ﾀｲﾑｽﾀﾝﾌﾟ";
inline constexpr std::string_view kColAction = "処理内容";
inline constexpr std::string_view kColActionPlanned = "処理内容(予定)";
inline constexpr std::string_view kColActionDone = "処理内容(結果)";
inline constexpr std::string_view kRowsWithdrawCopy = "選択ファイルについてコピー処理しない";
inline constexpr std::string_view kRowsWithdrawDelete = "選択ファイルについて削除処理しない";
inline constexpr std::string_view kRowsAllowCopy = "選択ファイルについてコピーを行えるようにする";
inline constexpr std::string_view kRowsAllowDelete = "選択ファイルについて削除を行えるようにする";
inline constexpr std::string_view kRowsTool1 = "登録ツール１を起動する。";
inline constexpr std::string_view kRowsTool2 = "登録ツール２を起動する。";
inline constexpr std::string_view kRowsTool3 = "登録ツール３を起動する。";
inline constexpr std::string_view kRowsAssociated = "ファイルタイプ関連づけアプリを起動する。";
inline constexpr std::string_view kRowsRunSelected = "選択行の処理内容を実行する。";
inline constexpr std::string_view kRowsRemove = "選択行をリストから削除する。";

// Commands whose work comes with a later part of the program.
inline constexpr std::string_view kNotBuiltYet = "「%1」はまだ作成されていません。";
// Same text as kDocumentName, kept apart so that the message caption can change on its own.
inline constexpr std::string_view kNotBuiltCaption = "Kovalt";
inline constexpr std::string_view kSystemError = "system error occurred.";
// Latin texts like this one and the pane names are shown exactly as written.
inline constexpr std::string_view kFtpClosed = "FTP closed";

// Help.
inline constexpr std::string_view kHelpMissing = "ヘルプを開けませんでした。";

// About box 100.
inline constexpr std::string_view kAboutTitle = "バージョン情報(Kovalt)";

}  // namespace kovalt::gui::text
