#pragma once

#include <QCompleter>
#include <QString>

class QLineEdit;
class QStringListModel;

namespace vornel {

// Completes a typed path from the names in its folder. The folder is listed
// on a worker thread, once per folder typed into, with no icons and no
// watching: a folder that changes all the time (a build's output, /usr/bin
// during an upgrade) never holds up the keys.
class PathCompleter : public QCompleter {
  Q_OBJECT

 public:
  explicit PathCompleter(QLineEdit* edit);
  // The folder whose names the list holds; empty before the first listing.
  const QString& ListedFolder() const { return m_listed; }
  // The next typed folder is listed again, as a dialog opened anew shows the disk as it is now.
  void Forget();

 signals:
  // A listing arrived and the list now holds the names of folder.
  void Listed(const QString& folder);

 private:
  void TextEdited(const QString& text);
  void Fill(const QString& folder, const QStringList& paths);

  QLineEdit* m_edit;
  QStringListModel* m_paths;
  QString m_asked;
  QString m_listed;
};

// The folder part of a typed path, up to and with its last "/"; empty when
// it holds none.
QString TypedFolder(const QString& text);

}  // namespace vornel
