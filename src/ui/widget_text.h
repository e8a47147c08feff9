#pragma once

#include <QComboBox>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

class QWidget;

namespace vornel {

// The core's texts are bytes: paths and names as the file system and our
// files hold them. A widget shows them as UTF-8, the platform's file-name
// encoding; a byte that does not decode shows as the stand-in U+DC00 + byte
// (drawn as the replacement mark), which Bytes turns back into that byte, so
// Bytes(Local(b)) == b for every byte string b. Text the user types goes back
// as UTF-8.
QString Local(const std::string& text);
std::string Bytes(const QString& text);
// A file: URL for a path of any bytes, and the path of such a URL, byte for byte:
// QUrl's own local-file functions go through UTF-8 and replace what does not decode.
QUrl FileUrl(const std::string& path);
std::string FileUrlPath(const QUrl& url);

// Makes the box's items equal to names; true when they had to be replaced
// (which also drops the box's selection).
inline bool ReplaceItemsIfChanged(QComboBox* box, const std::vector<std::string>& names) {
  QStringList wanted;
  for (const auto& name : names) wanted << Local(name);
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  if (shown == wanted) return false;
  box->clear();
  box->addItems(wanted);
  return true;
}

// Gives each control with a buddy label and no accessible name of its own
// the label's text (without its access letter and colon) as its name: a
// screen reader then says a combo box's purpose, not only the value shown.
void NameControlsByTheirLabels(QWidget* root);

}  // namespace vornel
