// What a screen reader sees of a file dialog's list of files: the files of the folder it shows.
#pragma once

class QFileDialog;

// Qt's own interface of that list counts the rows under the file model's root, not under the
// folder shown, so it lists one file's columns, or asks for cells an empty folder does not have
// and warns. The list's interface here has the folder's files as its items. Registers the factory
// once, and replaces the interface Qt made whenever the dialog shows.
void UseFileListAccessibility(QFileDialog& dialog);
