#pragma once
// The common base of fonts, pens and brushes: a persistent object that owns
// one raster-layer handle, made on first use and dropped when a property
// changes, and tells its user (a canvas, a control) through OnChange.
#include "platform/classes/Object.h"
#include "platform/gdi/GdiTypes.h"

class TGraphicsObject : public TPersistent {
 public:
  TGraphicsObject() = default;
  ~TGraphicsObject() override;
  TGraphicsObject(const TGraphicsObject&) = delete;
  TGraphicsObject& operator=(const TGraphicsObject&) = delete;
  std::string ClassName() const override { return "TGraphicsObject"; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  // Drops the handle (a canvas still holding it keeps it alive until it
  // deselects it) and fires OnChange.
  void Changed();
  // The handle, made by MakeHandle when there is none.
  HGDIOBJ CachedHandle();
  virtual HGDIOBJ MakeHandle() = 0;

 private:
  void FreeCachedHandle();

  HGDIOBJ FHandle = nullptr;
  TNotifyEvent FOnChange;
};
