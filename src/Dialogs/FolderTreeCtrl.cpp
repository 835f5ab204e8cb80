#include "Dialogs/FolderTreeCtrl.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMetaObject>
#include <QScrollBar>

#include <set>

// The file system's folders, with the expand mark kept only until a read
// folder turns out to have no sub-folders.
class FolderTreeModel : public QIdentityProxyModel
{
public:
    FolderTreeModel(QFileSystemModel* files, QObject* parent) : QIdentityProxyModel(parent), m_files(files)
    {
        setSourceModel(files);
        connect(files, &QFileSystemModel::directoryLoaded, this, &FolderTreeModel::OnLoaded);
    }

    // The whole name, which a narrow tree cuts.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ToolTipRole && index.column() == 0)
            return QIdentityProxyModel::data(index, Qt::DisplayRole);
        return QIdentityProxyModel::data(index, role);
    }

    bool hasChildren(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return true;
        const QModelIndex source = mapToSource(parent);
        if (!m_files->isDir(source))
            return false;
        if (m_loaded.count(m_files->filePath(source)) == 0)
            return true; // not read yet: it may have some
        return m_files->rowCount(source) > 0;
    }

private:
    void OnLoaded(const QString& path)
    {
        m_loaded.insert(path);
        const QModelIndex source = m_files->index(path);
        if (!source.isValid() || m_files->rowCount(source) > 0)
            return;
        // The view asks again whether the folder has children.
        const QList<QPersistentModelIndex> parents{mapFromSource(source)};
        emit layoutAboutToBeChanged(parents);
        emit layoutChanged(parents);
    }

    QFileSystemModel* m_files;
    std::set<QString> m_loaded;
};

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeView(parent)
{
}

CFolderTreeCtrl::~CFolderTreeCtrl() = default;

void CFolderTreeCtrl::Init()
{
    if (m_files)
        return;
    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    m_files->setRootPath(QDir::rootPath());
    m_model = new FolderTreeModel(m_files, this);
    setModel(m_model);
    m_files->sort(0, Qt::AscendingOrder);
    for (int column = 1; column < m_files->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (currentIndex() != m_revealing)
            m_revealing = QPersistentModelIndex();
        emit FolderSelected();
    });
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &CFolderTreeCtrl::KeepInSight);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CFolderTreeCtrl::HideDotRows);
    // Folders read and sorted later move the rows, above the chosen one too.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CFolderTreeCtrl::ScrollToRevealed);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &CFolderTreeCtrl::ScrollToRevealed);
    // Once the user scrolls, the tree stays where the user put it.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_revealing = QPersistentModelIndex(); });
}

void CFolderTreeCtrl::HideDotRows(const QModelIndex& parent, int first, int last)
{
    // The model keeps hidden folders so that a chosen folder inside one can
    // still be shown; the view leaves out the others.
    const QString leading =
        m_revealingPath.endsWith(QLatin1Char('/')) ? m_revealingPath : m_revealingPath + QLatin1Char('/');
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const QString path = m_files->filePath(m_model->mapToSource(index));
        const bool dot = m_files->fileName(m_model->mapToSource(index)).startsWith(QLatin1Char('.'));
        setRowHidden(row, parent, dot && !leading.startsWith(path + QLatin1Char('/')));
    }
}

void CFolderTreeCtrl::KeepInSight(const QString& loadedFolder)
{
    if (!m_revealing.isValid())
        return;
    const QString above =
        loadedFolder.endsWith(QLatin1Char('/')) ? loadedFolder : loadedFolder + QLatin1Char('/');
    if (m_revealingPath.startsWith(above))
        scrollTo(m_revealing, QAbstractItemView::PositionAtCenter);
}

void CFolderTreeCtrl::ScrollToRevealed()
{
    // Queued, so that the view has laid the moved rows out first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_revealing.isValid())
                scrollTo(m_revealing, QAbstractItemView::PositionAtCenter);
        },
        Qt::QueuedConnection);
}

void CFolderTreeCtrl::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Selected before the tree had its size, the folder may lie out of sight.
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

QModelIndex CFolderTreeCtrl::RootItem() const
{
    return m_model ? m_model->index(0, 0) : QModelIndex();
}

QModelIndex CFolderTreeCtrl::IndexOf(const std::string& path) const
{
    if (!m_files || path.empty())
        return {};
    const QString native = QString::fromStdString(path);
    if (!QDir::isAbsolutePath(native))
        return {};
    const QModelIndex source = m_files->index(QDir::cleanPath(native));
    if (!source.isValid() || !m_files->isDir(source))
        return {};
    return m_model->mapFromSource(source);
}

bool CFolderTreeCtrl::SelectFolder(const std::string& path)
{
    if (!m_files || path.empty())
        return false;
    const QModelIndex found = IndexOf(path);
    if (!found.isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        expand(RootItem());
        return false;
    }
    m_revealing = found;
    m_revealingPath = m_files->filePath(m_model->mapToSource(found));
    // A hidden folder on the way is shown: the user chose it.
    for (QModelIndex at = found; at.isValid(); at = at.parent())
        setRowHidden(at.row(), at.parent(), false);
    for (QModelIndex above = found.parent(); above.isValid(); above = above.parent())
        expand(above);
    selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
    expand(found);
    scrollTo(found, QAbstractItemView::PositionAtCenter);
    return true;
}

std::string CFolderTreeCtrl::GetSelectedFolderPath() const
{
    if (!m_files)
        return {};
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    return m_files->filePath(m_model->mapToSource(selected.first())).toStdString();
}
