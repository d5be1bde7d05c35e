// The sections and keys the window's own settings have in current.ini. They are the file's names,
// kept as earlier versions wrote them, and owe nothing to the names of the widgets that show the
// values.
#pragma once

namespace ToolSettingsKeys {

// The connect dialog's section.
inline constexpr char kConnectSection[] = "FormConnect";
// The index of the chosen port in the dialog's list, as the list was then.
inline constexpr char kPortIndexKey[] = "ComPorts";
// The port as the driver opens it. The index cannot say which port it was once the ports change,
// so the name is kept beside it.
inline constexpr char kPortNameKey[] = "ComPortName";
// The number of the module to connect to, as typed.
inline constexpr char kModuleNumberKey[] = "etObjN";
// The master key, four digits.
inline constexpr char kMasterKeyKey[] = "meMasterKey";

// The main window's section: the folders of its dialogs, the file the pages came from and the
// files last loaded or saved ("RecentFile1" the newest).
inline constexpr char kMainSection[] = "FormMain";
inline constexpr char kFileFolderKey[] = "FileFolder";
inline constexpr char kBackupFolderKey[] = "BackupFolder";
inline constexpr char kPagesFileKey[] = "PagesFile";
inline constexpr char kRecentFileKeyPrefix[] = "RecentFile";

}  // namespace ToolSettingsKeys
