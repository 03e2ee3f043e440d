#pragma once
// The tie of a data-aware editor to one field of a data source: it follows the source, finds
// the field in the active dataset, asks the editor to show the field again when the row or the
// field changes, and keeps the editor's own writes from coming back to it as a refresh.
#include <QString>
#include <functional>

#include "data/dataset.h"

class FieldLink : private data::DataSourceLink {
 public:
  explicit FieldLink(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  ~FieldLink() override;
  FieldLink(const FieldLink&) = delete;
  FieldLink& operator=(const FieldLink&) = delete;

  data::DataSource* Source() const { return source_; }
  void SetSource(data::DataSource* source);
  const QString& FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  // The field of the active dataset, or none.
  data::Field* Field() const;

  // True while the editor writes into the field or fills itself: the source's events are not
  // shown back then.
  bool Busy() const { return busy_; }
  // Runs fill with the link busy, so what the editor does to itself is not taken for typing.
  void Quietly(const std::function<void()>& fill);
  // Writes what the user gave: the dataset is put into editing unless it is being edited or
  // inserted already, then write runs. A dataset without rows has nothing to edit: the editor
  // shows the field again instead.
  void Write(const std::function<void(data::Field&)>& write);
  // An editor that treats some of the source's events apart takes them here; the others it
  // hands back to its refresh. Unset, every event of the row or the field refreshes.
  std::function<void(data::DataEvent)> OnSourceEvent;

  // The text typed into the field: an empty text clears it.
  static void WriteText(data::Field& field, const QString& text);

 private:
  void sourceEvent(data::DataEvent event, data::Field* field) override;

  std::function<void()> refresh_;
  data::DataSource* source_ = nullptr;
  QString fieldName_;
  bool busy_ = false;
};
