#pragma once

#include <QComboBox>
#include <QString>
#include <string>
#include <vector>

namespace vornel {

// The core's 8-bit texts are in the local encoding.
inline QString Local(const std::string& text) { return QString::fromLocal8Bit(text); }
inline std::string Bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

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

}  // namespace vornel
