#pragma once
// TControl: a rectangle on its parent with colour, font, visibility, and the
// mouse. Positions are in the parent's client coordinates. Controls pass
// messages to each other with Perform; the form owning the window routes the
// window system's messages to them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/classes/Canvas.h"
#include "platform/classes/Graphics.h"
#include "platform/classes/Object.h"
#include "platform/controls/ControlMessage.h"
#include "platform/controls/Published.h"
#include "platform/gdi/GdiTypes.h"

class TWinControl;
class TForm;

enum TControlStyleFlag : unsigned {
  csAcceptsControls = 1 << 0,
  csCaptureMouse = 1 << 1,   // mouse messages keep coming while a button is held
  csClickEvents = 1 << 2,    // a press and release inside is a click
  csDoubleClicks = 1 << 3,
  csOpaque = 1 << 4,         // paints its whole area itself
  csSetCaption = 1 << 5,
  csFramed = 1 << 6,
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
  ssShift = 1 << 0, ssAlt = 1 << 1, ssCtrl = 1 << 2,
  ssLeft = 1 << 3, ssRight = 1 << 4, ssMiddle = 1 << 5, ssDouble = 1 << 6,
};
using TShiftState = unsigned;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent, public TPublished {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Moves and sizes the control; a change of size sends it WM_SIZE.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Right; }
  int ClientHeight() const { return ClientRect().Bottom; }
  virtual void SetClientWidth(int Value);
  virtual void SetClientHeight(int Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and on every parent up to a shown form.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  // Changing the font through this reference makes the control keep its own.
  TFont& Font() { return *FFont; }
  const TFont& Font() const { return *FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // The caption or text, as labels, buttons and edits show it.
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& Text() const { return FText; }
  virtual void SetText(const std::string& Value);

  unsigned ControlStyle() const { return FControlStyle; }
  void SetControlStyle(unsigned Value) { FControlStyle = Value; }

  // Queues a repaint of the control's area.
  virtual void Invalidate();
  // Paints the control now.
  virtual void Repaint();
  // Paints the part Rect (client coordinates) of the control now; only that
  // part reaches the screen.
  void RepaintRect(const TRect& Rect);
  // Paints whatever is pending in the control's window now.
  void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  intptr_t Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam);
  virtual void WndProc(TMessage& Message);

  TPoint ClientOrigin() const;  // the screen position of client point 0,0
  TPoint ClientToScreen(TPoint Point) const;
  TPoint ScreenToClient(TPoint Point) const;
  // The control's position within the form that holds it.
  TPoint FormOffset() const;

  // The palette the control wants realised (the palette query); none by default.
  virtual HPALETTE GetPalette();

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }

  void DescribeProperties(TPropertyList& List) override;

  // Fires OnClick.
  virtual void Click();
  virtual void DblClick();

 protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // The parent's colour or font changed and this control follows it.
  virtual void ParentColorChanged();
  virtual void ParentFontChanged();
  virtual void ColorChanged();
  virtual void FontChanged();
  virtual void TextChanged();
  // The size changed by SetBounds (after the new bounds are set).
  virtual void Resized();
  void InvalidateRect(const TRect& Rect);  // in this control's client coordinates
  void StoreVisible(bool Value) { FVisible = Value; }

 private:
  friend class TWinControl;
  void HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool DoubleClick);
  void HandleFontChange();

  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TWinControl* FParent = nullptr;
  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FUpdatingFont = false;
  std::string FText;
  unsigned FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  bool FClicking = false;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TMouseEvent FOnMouseDown;
  TMouseEvent FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
};

// The form the control sits on; null when it sits on none.
TForm* GetParentForm(const TControl* Control);
// The shift keys and mouse buttons of a mouse message's wParam.
TShiftState MouseShiftState(uintptr_t WParam);
// The shift, control and alt keys held, as of the last message fetched.
TShiftState KeyboardShiftState();
