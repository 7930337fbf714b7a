// The record set's cursor: opening, moves, positions, bookmarks, fields and
// reads. Edits and their writing are in recordset_edit.cpp.
#include "platform/db/recordset.h"

#include "platform/db/recordset_impl.h"

#include <algorithm>
#include <map>

namespace db {

using detail::loadRows;
using detail::recordSourceSql;

namespace {

// Text matches text without regard to case, and a null matches nothing, not even another null.
// Other pairs, such as text against a number, fall to the operator==.
bool sameValue(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) return equalNoCase(a.text(), b.text());
    if (a.isNull() || b.isNull()) return false;
    return a == b;
}

} // namespace

// ---- Field ---------------------------------------------------------------

const std::string& Field::Name() const {
    return rs_->field(index_).name;
}

const FieldDef* Field::def() const {
    const FieldInfo& f = rs_->field(index_);
    return f.hasDef ? &f.def : nullptr;
}

// The result of field() is unused here; the value is taken from the current row.
Value Field::value() const {
    rs_->field(index_);
    Row& r = rs_->current();
    // A record in editing shows what was typed, and the rows' own value of
    // every other field: a clone's write (the recalculation's) shows at once.
    const auto i = static_cast<size_t>(index_);
    if (rs_->editing && rs_->dirty[i]) return rs_->buf[i];
    return r.values[i];
}

// The value is converted by storedValue() before editing begins. The first edit of a record copies
// the whole row into buf and clears every dirty flag. Example: with three fields, setting field 1
// leaves dirty as {0,1,0}, so value() gives buf[1] for field 1 and the row's own values for fields
// 0 and 2.
void Field::setValue(const Value& v) {
    const FieldInfo& f = rs_->field(index_);
    Row& r = rs_->current();
    Value stored = detail::storedValue(*rs_->store, f, v);
    if (!rs_->editing) {
        rs_->editing = true;
        rs_->buf = r.values;
        rs_->dirty.assign(r.values.size(), 0);
    }
    rs_->buf[static_cast<size_t>(index_)] = std::move(stored);
    rs_->dirty[static_cast<size_t>(index_)] = 1;
    rs_->tell(RowEvent::Kind::Edited, rs_->pos);
}

int FieldList::Count() const {
    rs_->check();
    return static_cast<int>(rs_->store->fields.size());
}

Field FieldList::operator()(int index) const {
    rs_->check();
    rs_->field(index);
    return Field(rs_, index);
}

// indexOf() gives a negative number for a name it cannot find, and that is turned into the error
// below.
Field FieldList::operator()(std::string_view name) const {
    rs_->check();
    const int i = rs_->indexOf(name);
    if (i < 0)
        throw Error("Item cannot be found in the collection corresponding to the requested name "
                    "or ordinal (\"" +
                    std::string(name) + "\")");
    return Field(rs_, i);
}

int FieldList::indexOf(std::string_view name) const {
    rs_->check();
    return rs_->indexOf(name);
}

// ---- Recordset -------------------------------------------------------------

Recordset Recordset::open(std::shared_ptr<Database> db, std::string_view source,
                          const std::vector<Value>& params, LockType lock) {
    // The cursor starts on the first row, or on none when the query gives no rows. gen records the
    // store's generation at load.
    if (!db) throw Error("No database is open");
    std::string sql = recordSourceSql(*db, source);
    auto d = std::make_shared<RecordsetImpl>();
    d->share(loadRows(std::move(db), std::move(sql), params));
    d->lock = lock;
    d->gen = d->store->generation;
    d->pos = 0;
    d->cur = d->store->rows.empty() ? nullptr : d->store->rows.front();
    return Recordset(d);
}

// Every member that needs an open record set goes through here: a record set with no impl throws,
// and any other is passed to check() first.
RecordsetImpl& Recordset::impl() const {
    if (!d_) throw Error("Operation is not allowed when the record set is closed");
    d_->check();
    return *d_;
}

// Unlike impl(), this never throws, so it can be asked of a closed record set.
bool Recordset::isOpen() const {
    return d_ && d_->open;
}
std::shared_ptr<Database> Recordset::database() const {
    return impl().store->db;
}
const std::string& Recordset::baseTable() const {
    return impl().store->baseTable;
}
LockType Recordset::lockType() const {
    return impl().lock;
}
void Recordset::setLockType(LockType lock) {
    impl().lock = lock;
}

bool Recordset::bof() const {
    return impl().bof();
}
bool Recordset::eof() const {
    return impl().eof();
}

// Each move calls leave() on the current record, then sync(), and only then land() on a place.
void Recordset::MoveFirst() {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    d.land(d.size() == 0 ? 0 : 0);
}

void Recordset::MoveLast() {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    d.land(d.size() == 0 ? 0 : d.size() - 1);
}

// With the current record deleted, pos is taken as the place of the row after it. MoveNext
// therefore lands on pos itself, and MovePrevious on pos - 1.
void Recordset::MoveNext() {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    if (d.curDeleted) return d.land(d.pos);
    if (d.eof()) throw Error(kNoCurrent);
    d.land(d.pos + 1);
}

void Recordset::MovePrevious() {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    if (d.curDeleted) return d.land(d.pos - 1);
    if (d.bof()) throw Error(kNoCurrent);
    d.land(d.pos - 1);
}

void Recordset::Move(long n) {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    if (n == 0) {
        if (!d.hasCurrent()) throw Error(kNoCurrent);
        return d.land(d.pos);
    }
    // With the current record deleted, pos already counts as one step forward. Example: with pos
    // 4, Move(2) lands on 5 and Move(-1) lands on 3.
    if (d.curDeleted) return d.land(n > 0 ? d.pos + n - 1 : d.pos + n);
    if ((n > 0 && d.eof()) || (n < 0 && d.bof())) throw Error(kNoCurrent);
    d.land(d.pos + n);
}

int Recordset::RecordCount() const {
    auto& d = impl();
    return static_cast<int>(d.size());
}

// Positions are 1-based: position 3 reads rows[2]. A field being typed into on the current record
// shows its buffered value.
Value Recordset::peek(int position, int field) const {
    auto& d = impl();
    d.field(field);
    if (position < 1 || position > d.size())
        throw Error("The position " + std::to_string(position) + " is outside the records");
    const auto& row = d.store->rows[static_cast<size_t>(position - 1)];
    const auto i = static_cast<size_t>(field);
    if (d.editing && row == d.cur && d.dirty[i]) return d.buf[i];
    return row->values[i];
}

// These are the stored values only; the edit buffer is never consulted here, unlike peek().
std::span<const Value> Recordset::rowValues(int position) const {
    auto& d = impl();
    if (position < 1 || position > d.size())
        throw Error("The position " + std::to_string(position) + " is outside the records");
    return d.store->rows[static_cast<size_t>(position - 1)]->values;
}

std::uint64_t Recordset::rowStamp(int position) const {
    auto& d = impl();
    if (position < 1 || position > d.size())
        throw Error("The position " + std::to_string(position) + " is outside the records");
    return d.store->rows[static_cast<size_t>(position - 1)]->stamp;
}

// A list is given only when noting was already on and the generation has not changed since.
// Otherwise the answer is nothing, for example on the first call or after a reload. Positions are
// sorted, made unique and 1-based: changedPlaces {4,1,4} gives {2,5}. Either way noting restarts
// here at the current generation.
std::optional<std::vector<int>> Recordset::takeChangedPositions() {
    RowStore& s = *impl().store;
    std::optional<std::vector<int>> changed;
    if (s.changesNoted && s.changesGeneration == s.generation) {
        std::sort(s.changedPlaces.begin(), s.changedPlaces.end());
        changed.emplace();
        for (size_t k = 0; k < s.changedPlaces.size(); ++k)
            if (k == 0 || s.changedPlaces[k] != s.changedPlaces[k - 1])
                changed->push_back(static_cast<int>(s.changedPlaces[k]) + 1);
    }
    s.changedPlaces.clear();
    s.changesNoted = true;
    s.changesGeneration = s.generation;
    return changed;
}

std::shared_ptr<void> Recordset::attached() const {
    return impl().store->attached;
}

// The state lives on the shared store, so every clone of this record set sees it.
void Recordset::attach(std::shared_ptr<void> state) {
    impl().store->attached = std::move(state);
}

RecordKey Recordset::keyAt(int position) const {
    auto& d = impl();
    if (position < 1 || position > d.size())
        throw Error("The position " + std::to_string(position) + " is outside the records");
    return d.store->rows[static_cast<size_t>(position - 1)]->key;
}

// This is a linear scan over the rows, and 0 means the key is in no row.
int Recordset::positionOf(RecordKey key) const {
    auto& d = impl();
    const auto& rows = d.store->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->key == key) return static_cast<int>(i + 1);
    return 0;
}

// The order of checks matters: an empty set gives kPosUnknown even at BOF or EOF, and a deleted
// current record gives kPosUnknown only when pos is inside the rows.
int Recordset::AbsolutePosition() const {
    auto& d = impl();
    d.sync();
    if (d.size() == 0) return kPosUnknown;
    if (d.pos < 0) return kPosBOF;
    if (d.pos >= d.size()) return kPosEOF;
    if (d.curDeleted) return kPosUnknown;
    return static_cast<int>(d.pos + 1);
}

// leave() and sync() run before the range check, so an out-of-range position still leaves the
// current record.
void Recordset::setAbsolutePosition(int position) {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    if (position < 1 || position > d.size())
        throw Error("The position " + std::to_string(position) + " is outside the records");
    d.land(position - 1);
}

RecordKey Recordset::Bookmark() const {
    return impl().current().key;
}

void Recordset::setBookmark(RecordKey key) {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    for (size_t i = 0; i < d.store->rows.size(); ++i)
        if (d.store->rows[i]->key == key) return d.land(static_cast<long>(i));
    throw Error("The bookmark is not valid: its record is no longer in the record set");
}

// leave() runs before the field is looked up, so an unknown field still leaves the current record.
// The search compares stored values with sameValue(), not an edit buffer.
bool Recordset::Find(std::string_view field, const Value& value, int skipRows, bool forward) {
    auto& d = impl();
    d.leave(*this);
    const int f = Fields().indexOf(field);
    if (f < 0) throw Error("The field \"" + std::string(field) + "\" is not in the record set");
    d.sync();
    long p = d.pos;
    // A deleted current record puts pos one past it, so a backward search steps back to the row
    // before.
    if (d.curDeleted && !forward) --p;
    // The start is clamped into the rows before skipRows is added. Example: with 10 rows at EOF
    // (pos 12), a forward search skipping 1 starts at 9 + 1 = 10, checks nothing and lands at EOF.
    // With skipRows 0 the current row itself is checked.
    p = std::clamp(p, 0L, std::max(0L, d.size() - 1)) + (forward ? skipRows : -skipRows);
    for (; p >= 0 && p < d.size(); p += forward ? 1 : -1)
        if (sameValue(d.store->rows[static_cast<size_t>(p)]->values[static_cast<size_t>(f)],
                      value)) {
            d.land(p);
            return true;
        }
    // When nothing matches, the cursor lands at EOF going forward and at BOF going back.
    d.land(forward ? d.size() : -1);
    return false;
}

FieldList Recordset::Fields() const {
    impl();
    return FieldList(d_);
}
Field Recordset::Fields(int index) const {
    impl();
    return FieldList(d_)(index);
}
Field Recordset::Fields(std::string_view name) const {
    impl();
    return FieldList(d_)(name);
}

// Pending edits and additions are dropped, not written. The query is run again with the same
// database, SQL and parameters.
void Recordset::Requery() {
    auto& d = impl();
    d.editing = false;
    d.adding = false;
    d.share(loadRows(d.store->db, d.store->sql, d.store->params));
    d.gen = d.store->generation;
    d.place(0);
    // This copy keeps the impl alive while the observers run, even if one of them lets go of this
    // record set.
    auto keep = d_;
    d.tell(RowEvent::Kind::Reset, -1);
    d.moved();
}

// When the data version is unchanged the answer is true at once. Otherwise the rows are loaded
// again and compared with the file's values of the rows held here. Matching values must also have
// the same kind, so an integer 1 differs from a real 1.0.
bool Recordset::matchesFile() const {
    RowStore& s = *impl().store;
    const std::int64_t now = s.db->dataVersion();
    if (now == s.dataVersion) return true;
    // A row's file values: its values with the pending changes taken back.
    const auto same = [](const std::vector<Value>& a, const Row& r) {
        if (a.size() != r.values.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const Value* b = &r.values[i];
            for (const auto& o : r.original)
                if (o.first == static_cast<int>(i)) b = &o.second;
            if (a[i].kind() != b->kind() || a[i] != *b) return false;
        }
        return true;
    };
    const auto file = loadRows(s.db, s.sql, s.params);
    // Rows written here; one added and not yet written is not in the file.
    std::vector<const Row*> ours;
    // A row still to be removed is in the file, so it is counted. A row added but without a rowid
    // is not in the file, unless the table has no rowid at all.
    for (const auto& r : s.rows)
        if (r->rowid != 0 || !s.hasRowid) ours.push_back(r.get());
    for (const auto& [r, at] : s.removed)
        ours.push_back(r.get());
    if (ours.size() != file->rows.size()) return false;
    if (s.hasRowid) {
        std::map<std::int64_t, const std::vector<Value>*> byRowid;
        for (const auto& r : file->rows)
            byRowid[r->rowid] = &r->values;
        for (const Row* r : ours) {
            const auto it = byRowid.find(r->rowid);
            if (it == byRowid.end() || !same(*it->second, *r)) return false;
        }
    } else {
        for (size_t i = 0; i < ours.size(); ++i)
            if (!same(file->rows[i]->values, *ours[i])) return false;
    }
    // The file's version is taken as this store's, so the next call returns early until the file
    // changes again.
    s.dataVersion = file->dataVersion;
    return true;
}

Recordset Recordset::Clone() const {
    return Clone(impl().lock);
}

// The clone shares the rows, but not the cursor, edit buffer or observers. It starts on the first
// row whatever the source's position.
Recordset Recordset::Clone(LockType lock) const {
    auto& d = impl();
    auto c = std::make_shared<RecordsetImpl>();
    c->share(d.store);
    c->lock = lock;
    c->gen = c->store->generation;
    c->pos = 0;
    c->cur = c->store->rows.empty() ? nullptr : c->store->rows.front();
    return Recordset(c);
}

// Rows are flattened row by row, fields_ values each: 3 fields over 2 rows give 6 values. The copy
// starts at the current place, or at row 0 from BOF, and the cursor ends at EOF.
RowArray Recordset::GetRows() {
    auto& d = impl();
    d.leave(*this);
    d.sync();
    RowArray out;
    out.fields_ = static_cast<int>(d.store->fields.size());
    long from = d.curDeleted ? d.pos : std::max(0L, d.pos);
    for (long p = from; p < d.size(); ++p) {
        const auto& v = d.store->rows[static_cast<size_t>(p)]->values;
        out.data_.insert(out.data_.end(), v.begin(), v.end());
        ++out.rows_;
    }
    d.land(d.size());
    return out;
}

// Closing twice, or closing a record set with no impl, does nothing. Observers get a Reset at
// place -1 after the rows are dropped.
void Recordset::Close() {
    if (!d_ || !d_->open) return;
    d_->open = false;
    d_->editing = false;
    d_->store.reset();
    d_->cur.reset();
    d_->tell(RowEvent::Kind::Reset, -1);
}

Subscription Recordset::observeMoves(std::function<void()> observer) {
    return impl().moveObservers.add(std::move(observer));
}

Subscription Recordset::observeRows(std::function<void(const RowEvent&)> observer) {
    return impl().rowObservers.add(std::move(observer));
}

} // namespace db
