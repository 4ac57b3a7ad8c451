// Graphics of the class library: pens, brushes and fonts as persistent objects with OnChange,
// the canvas that draws with them on a device context, and the pictures (bitmaps, icons).
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/events.h"
#include "platform/classes/persistent.h"
#include "platform/classes/streams.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/colors.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/tset.h"
#include "platform/win32/gdi.h"

ZYN_EXCEPTION(EInvalidGraphic, Exception);
ZYN_EXCEPTION(EInvalidGraphicOperation, Exception);

using TRect = RECT;
using TPoint = POINT;
inline TRect Rect(int Left, int Top, int Right, int Bottom) {
    return TRect{Left, Top, Right, Bottom};
}
inline TRect Bounds(int Left, int Top, int Width, int Height) {
    return TRect{Left, Top, Left + Width, Top + Height};
}
inline TPoint Point(int X, int Y) {
    return TPoint{X, Y};
}

ZYN_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame);
ZYN_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
         pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);
ZYN_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
         bsDiagCross);
ZYN_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle>;
ZYN_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
ZYN_ENUM(TTransparentMode, tmAuto, tmFixed);
ZYN_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit,
         pfCustom);

using TCopyMode = DWORD;
inline constexpr TCopyMode cmSrcCopy = SRCCOPY;
inline constexpr TCopyMode cmSrcAnd = SRCAND;
inline constexpr TCopyMode cmSrcPaint = SRCPAINT;
inline constexpr TCopyMode cmSrcInvert = SRCINVERT;
inline constexpr TCopyMode cmPatCopy = PATCOPY;
inline constexpr TCopyMode cmBlackness = BLACKNESS;
inline constexpr TCopyMode cmWhiteness = WHITENESS;
inline constexpr TCopyMode cmDstInvert = DSTINVERT;

// The form-file names of colours ("clBtnFace") for TColor properties.
extern const TIdentMapping ColorIdents;

class TBitmap;

// A drawing object whose changes are announced through OnChange. The handle of the platform
// object is made when it is first asked for and dropped at every change.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    virtual void Changed();
    TNotifyEvent FOnChange;
};

class TPen : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TPen() = default;
    ~TPen() override;
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode Value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    HPEN GetHandle();

protected:
    void Changed() override;

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    Integer FWidth = 1;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap (not owned); nullptr for none. The brush draws the pattern while set.
    TBitmap* GetBitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);
    HBRUSH GetHandle();

protected:
    void Changed() override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    HBRUSH FHandle = nullptr;
};

class TFont : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TFont() = default;
    ~TFont() override;
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // Height in pixels (negative: the character height) and Size in points at 96 dots per
    // inch, two views of one value.
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    Integer GetSize() const;
    void SetSize(Integer Value);
    const String& GetName() const { return FName; }
    void SetName(const String& Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    Byte GetCharset() const { return FCharset; }
    void SetCharset(Byte Value);
    Integer GetPixelsPerInch() const { return 96; }
    HFONT GetHandle();

protected:
    void Changed() override;

private:
    TColor FColor = clWindowText;
    Integer FHeight = -11;
    String FName = "MS Sans Serif";
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    Byte FCharset = DEFAULT_CHARSET;
    HFONT FHandle = nullptr;
};

class TGraphic;

// Draws on a device context with its pen, brush and font. The handle comes from outside
// (SetHandle) or from CreateHandle of a derived canvas when first needed.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    HDC GetHandle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TCopyMode GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint GetPenPos();
    void SetPenPos(TPoint Value) { MoveTo(Value.x, Value.y); }
    TColor GetPixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Value);
    TRect GetClipRect();
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.left, R.top, R.right, R.bottom); }
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.left, R.top, R.right, R.bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Polygon(const std::vector<TPoint>& Points);
    void Polyline(const std::vector<TPoint>& Points);
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void DrawFocusRect(const TRect& R);
    void TextOut(int X, int Y, const String& Text);
    void TextRect(const TRect& R, int X, int Y, const String& Text);
    SIZE TextExtent(const String& Text);
    int TextWidth(const String& Text) { return TextExtent(Text).cx; }
    int TextHeight(const String& Text) { return TextExtent(Text).cy; }
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Copies Source of Bitmap to Dest, showing the brush where the bitmap has Color.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
    void Lock() {}
    void Unlock() {}

protected:
    virtual void CreateHandle() {}
    virtual void Changed();
    // Selects the current pen, brush and font and sets the colours before drawing.
    void RequiredState();
    void DeselectHandles();

private:
    HDC FHandle = nullptr;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    TCopyMode FCopyMode = cmSrcCopy;
    TNotifyEvent FOnChange;
    HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr, FOldFont = nullptr;
};

// A picture that can draw itself on a canvas and be stored in a stream.
class TGraphic : public TPersistent {
public:
    virtual bool GetEmpty() const = 0;
    virtual Integer GetWidth() const = 0;
    virtual Integer GetHeight() const = 0;
    virtual void SetWidth(Integer Value) = 0;
    virtual void SetHeight(Integer Value) = 0;
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    virtual void Changed();
    bool FTransparent = false;
    TNotifyEvent FOnChange;
};

class TBitmap : public TGraphic {
    ZYN_PUBLISHED
public:
    TBitmap();
    ~TBitmap() override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override { SetSize(Value, FHeight); }
    void SetHeight(Integer Value) override { SetSize(FWidth, Value); }
    // New pixels are white; the old picture keeps its place at the top left.
    void SetSize(Integer AWidth, Integer AHeight);
    bool GetMonochrome() const { return FMonochrome; }
    void SetMonochrome(bool Value);
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }
    // tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
    TColor GetTransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);
    HBITMAP GetHandle() const { return FHandle; }
    // Takes ownership of a bitmap handle (the old picture is freed).
    void SetHandle(HBITMAP Value);
    // Gives the handle to the caller, who then owns it; the bitmap becomes empty.
    HBITMAP ReleaseHandle();
    TCanvas* GetCanvas();
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // The BITMAP resource of that name of a library (see platform/win32/resources.h); raises
    // EResNotFound "Resource X not found" when there is none.
    void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
    void Dormant() {}
    void FreeImage() {}

protected:
    void DefineProperties(TFiler* Filer) override;
    void Changed() override;

private:
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    void FreeCanvasDC();
    HBITMAP FHandle = nullptr;
    Integer FWidth = 0, FHeight = 0;
    bool FMonochrome = false;
    TPixelFormat FPixelFormat = pfDevice;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
    HDC FCanvasDC = nullptr;
    HGDIOBJ FCanvasOld = nullptr;
};

class TIcon : public TGraphic {
public:
    TIcon() = default;
    ~TIcon() override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FHandle == nullptr; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer) override;
    void SetHeight(Integer) override;
    HICON GetHandle() const { return FHandle; }
    // Takes ownership of an icon handle.
    void SetHandle(HICON Value);
    HICON ReleaseHandle();
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;

private:
    HICON FHandle = nullptr;
    Integer FWidth = 32, FHeight = 32;
};

// Holds one graphic of any kind; Bitmap and Icon make one of that kind when asked.
class TPicture : public TPersistent {
public:
    TPicture() = default;
    ~TPicture() override;
    void Assign(TPersistent* Source) override;
    TGraphic* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* Value);
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* GetIcon();
    void SetIcon(TIcon* Value) { SetGraphic(Value); }
    Integer GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    Integer GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }
    // The kind follows the file's extension (.bmp, .ico); EInvalidGraphic otherwise.
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    // Form files hold the graphic as "Data": its class name, then its file.
    void DefineProperties(TFiler* Filer) override;

private:
    void Changed();
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    std::unique_ptr<TGraphic> FGraphic;
    TNotifyEvent FOnChange;
};

// Converts a class-library colour to the COLORREF of the OS model.
inline COLORREF ColorRefOf(TColor Color) {
    return static_cast<COLORREF>(ColorToRGB(Color)) & 0xFFFFFF;
}
