/*
 * Keeps the grid's current cell and the record set's current record in step. A cell chosen in the
 * view reaches onCurrentChanged, which moves the record set (asking BeforeRowLeave first when an
 * edit is in progress) and then announces RowColChange. A move of the record set reaches
 * onRecordMoved, which calls followRecordset to put the view's current cell on that record. The
 * syncing_ flag is set while one side moves the other, so the change that comes back is ignored.
 * curKey_ and curCol_ hold the last announced cell and give RowColChange its LastRow and LastCol.
 */
#include "platform/gui/data_grid.h"

#include "platform/gui/grid_view.h"

#include <QHeaderView>
#include <QPersistentModelIndex>

#include <algorithm>
#include <exception>
#include <utility>

namespace platform {

// The grid's current row is the record set's current record, each moving
// the other.

int DataGrid::Col() const {
    const QModelIndex cur = main_->currentIndex();
    // With no current cell, the column set while there was none is reported.
    return cur.isValid() ? cur.column() : curCol_;
}

void DataGrid::setCol(int col) {
    // An out-of-range column is ignored. With no current row the column waits in curCol_, and
    // followRecordset uses it once a row becomes current.
    if (col < 0 || col >= ColumnCount()) return;
    const QModelIndex cur = main_->currentIndex();
    if (!cur.isValid()) {
        curCol_ = col;
        return;
    }
    main_->selectionModel()->setCurrentIndex(model_->index(cur.row(), col),
                                             QItemSelectionModel::NoUpdate);
}

db::RecordKey DataGrid::Bookmark() const {
    const QModelIndex cur = main_->currentIndex();
    if (!cur.isValid()) throw db::Error("The grid has no current row");
    return model_->keyAt(cur.row());
}

void DataGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    // A change made while syncing, while the model is changing its rows, or to no cell does
    // nothing here.
    if (syncing_ || model_->changingRows() || !current.isValid()) return;
    // The persistent index follows its row if a BeforeRowLeave handler reads the rows again, and
    // becomes invalid if that row is gone.
    QPersistentModelIndex to(current);
    if (data_) {
        db::Recordset& rs = data_->recordset();
        // AbsolutePosition is 1-based, so view row 4 is position 5. Choosing the row already
        // current only announces the new column.
        if (rs.isOpen() && rs.AbsolutePosition() != current.row() + 1) {
            syncing_ = true;
            try {
                if (rs.editing()) {
                    bool cancel = false;
                    emit BeforeRowLeave(cancel);
                    // The handler may have read the rows again.
                    if (cancel || !to.isValid()) {
                        syncing_ = false;
                        followRecordset(false);
                        return;
                    }
                }
                // This throws when the record being left cannot be written, which the catch below
                // turns into an Error event.
                rs.setAbsolutePosition(to.row() + 1);
            } catch (const std::exception& e) {
                // The record left could not be written: stay on it.
                syncing_ = false;
                reportError(ErrRecordRefused, QString::fromStdString(e.what()));
                followRecordset(false);
                return;
            }
            syncing_ = false;
        }
    }
    announce(to.row(), to.column());
}

void DataGrid::onRecordMoved() {
    main_->verticalHeader()->viewport()->update(); // the current-row mark
    if (!syncing_) followRecordset(true);
}

void DataGrid::followRecordset(bool announceIt) {
    if (!data_ || model_->columnCount() == 0) return;
    db::Recordset& rs = data_->recordset();
    const int pos = rs.isOpen() ? rs.AbsolutePosition() : db::kPosUnknown;
    // Away from any record the grid keeps its cell.
    if (pos < 1 || pos > model_->rowCount()) return;
    const QModelIndex cur = main_->currentIndex();
    // The kept column is clamped to the model: a curCol_ of 5 with 3 columns gives 2.
    const int col =
        std::clamp(cur.isValid() ? cur.column() : curCol_, 0, model_->columnCount() - 1);
    const QModelIndex want = model_->index(pos - 1, col);
    if (cur != want) setViewCurrent(want);
    // The change is announced only when the record or the column differs from the last one
    // announced.
    if (announceIt && (!curKey_ || *curKey_ != model_->keyAt(pos - 1) || curCol_ != col))
        announce(pos - 1, col);
}

void DataGrid::setViewCurrent(const QModelIndex& index) {
    // The previous value is restored afterwards rather than cleared, so a call made while already
    // syncing leaves the flag set.
    const bool was = std::exchange(syncing_, true);
    main_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    syncing_ = was;
}

void DataGrid::announce(int row, int col) {
    db::RecordKey key = 0;
    try {
        key = model_->keyAt(row);
    } catch (const db::Error&) {
        // A row with no key announces nothing and keeps the last announced cell.
        return;
    }
    const db::Value lastRow =
        curKey_ && *curKey_ != key ? db::Value(static_cast<long long>(*curKey_)) : db::Value();
    const int lastCol = curCol_;
    const bool viaShiftKey = keyShift_ && (main_->handlingKey > 0 || frozen_->handlingKey > 0);
    // The run anchor moves to a newly reached record, except when the move was made with Shift, by
    // mouse or by key, which extends the selection from the old anchor.
    if ((!curKey_ || *curKey_ != key) && !shiftMove_ && !viaShiftKey) selAnchor_ = key;
    curKey_ = key;
    curCol_ = col;
    emit RowColChange(lastRow, lastCol);
}

void DataGrid::afterRowsChanged() {
    // The frozen view is set up again for the new rows, then the selection is mirrored, and then
    // the current cell is placed on the record.
    if (frozenCols_ > 0) setFrozenColumns(frozenCols_);
    mirrorSelection();
    followRecordset(false);
}

} // namespace platform
