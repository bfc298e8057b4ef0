// Command numbers of the menus, accelerators and context menus. They stay the identifiers of
// the actions: each QAction carries its number as objectName and data.
#pragma once

namespace kovalt::gui {

enum CommandId : int {
  // Documents and the application (the window framework's standard numbers).
  kIdFileNew = 57600,
  kIdFileOpen = 57601,
  kIdFileClose = 57602,
  kIdFileSave = 57603,
  kIdFileSaveAs = 57604,
  kIdFileMru1 = 57616,  // up to kIdFileMru1 + 13
  kIdAppAbout = 57664,
  kIdAppExit = 57665,
  kIdHelp = 57667,
  kIdWindowCascade = 57650,
  kIdWindowTile = 57651,

  // Runs.
  kIdSynchronise = 32771,
  kIdStop = 32772,
  kIdCompare = 32773,
  kIdListSync = 32788,
  kIdListCompare = 32814,
  kIdDeleteCheck = 32804,
  kIdIncrementalDelete = 32805,
  kIdMakeFoldersAndCopy = 32796,
  kIdHangUp = 32809,

  // Display filter and list columns.
  kIdShowActions = 32784,
  kIdShowAll = 32785,
  kIdSizeColumns = 32833,
  kIdFolderCheckBoxes = 32836,
  kIdSortByName = 32798,
  kIdSortByBaseTime = 32799,

  // Filter list switches.
  kIdAllExtensions = 32838,
  kIdExtensionsOnly = 32846,
  kIdExtensionsExcept = 32847,
  kIdFileNamesOnly = 32848,
  kIdFileNamesExcept = 32849,
  kIdFolderNamesOnly = 32850,
  kIdFolderNamesExcept = 32851,
  kIdAllTargets = 32862,

  // Archives of listed files.
  kIdArchiveAllWithFolders = 32806,
  kIdArchiveAllNoFolders = 32813,
  kIdArchiveSelected = 32812,

  // Settings of the sync set and the program.
  kIdAclCopy = 32852,
  kIdCsvExport = 32840,
  kIdToolSettings = 32783,
  kIdBackupSettings = 32793,
  kIdLogSettings = 32794,
  kIdRecordName = 32854,
  kIdEnvironment = 32824,
  kIdCompareMethod = 32808,
  kIdFtpSettings = 32807,
  kIdLanSettings = 32834,
  kIdResetFtpPorts = 32815,
  kIdExtensionSets = 32837,
  kIdBatchSettings = 32810,
  kIdNextWindow = 32845,
  kIdCaptionBar = 321,

  // Result list rows.
  kIdWithdrawAction = 32789,
  kIdAllowAction = 32790,
  kIdTool1 = 32791,
  kIdTool2 = 32792,
  kIdTool3 = 32842,
  kIdOpenAssociated = 32797,
  kIdRunSelectedRows = 32843,
  kIdRemoveRows = 32795,

  // Folder list.
  kIdFolderRemove = 32835,
  kIdFolderExplorer = 32825,
  kIdFolderFtpTool = 32826,
  kIdDriveUp = 32858,
  kIdDriveDown = 32859,
  kIdDisconnect = 32845,  // the folder list's "切断" shares its number with the next window

  // Window looks.
  kIdLookWindows2000 = 285,
  kIdLookOfficeXp = 286,
  kIdLookWindowsXp = 287,
  kIdLookOffice2003 = 288,
  kIdLookVs2005 = 289,
  kIdLookVs2008 = 290,
  kIdLookOffice2007Blue = 295,
  kIdLookOffice2007Black = 296,
  kIdLookOffice2007Silver = 297,
  kIdLookOffice2007Aqua = 298,
  kIdLookWindows7 = 299,
};

// Commands and controls of the batch dialog (dialog 163, menu 177) and its row context menu.
enum BatchCommandId : int {
  kBatchIdRun = 1,
  kBatchIdClose = 2,
  kBatchIdOpenSelected = 3,
  kBatchIdImport = 4,
  kBatchIdSaveAs = 5,
  kBatchIdSave = 6,
  kBatchIdStatusLine = 1056,
  kBatchIdOpen = 1057,
  kBatchIdFileName = 1058,
  kBatchIdDelete = 1059,
  kBatchIdInsert = 1060,
  kBatchIdUp = 1061,
  kBatchIdDown = 1062,
  kBatchIdStatusLog = 1092,
  kBatchIdStatusToggle = 1093,
  kBatchIdRowCompare = 32816,
  kBatchIdRowSynchronise = 32817,
  kBatchIdRowDeleteCheck = 32818,
  kBatchIdRowDelete = 32819,
  kBatchIdRowListCompare = 32820,
  kBatchIdRowListSync = 32821,
  kBatchIdRowConfirm = 32822,
  kBatchIdRowNoConfirm = 32823,
  kBatchIdConnect = 32827,
  kBatchIdInsertMenu = 32828,
  kBatchIdDisconnect = 32829,
  kBatchIdCompact = 32831,
  kBatchIdRunMenu = 32832,
  kBatchIdFtpClose = 32841,
  kBatchIdCsvOut = 32844,
  kBatchIdShutdown = 32853,
  kBatchIdPause = 32860,
  kBatchIdWait = 32861,
};

// The recently used list holds this many entries.
inline constexpr int kRecentFileCount = 14;

}  // namespace kovalt::gui
