"""The submodule imaging: its contents and marks, the entry points of each
class and enumeration in binding order, Guid and byte[] values, overload
routing, metafiles and their mixed header reader, the record classes, and
the root members that take or return its types."""

import ctypes
import decimal
import gc
import io
import re
import sys
import unittest
import uuid
import weakref

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of
from korvex_testbed import LeakFree, bound, calls, disposed_error, handle_text
from drawing_fixture import bench_rows_run
from drawing_binding_failures import run as run_fresh, text as binding_text

im = t.imaging
IM = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging."
NS = "WrpNs_System.WrpNs_Drawing."
HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"]
CHAINED = "one or more refereced type is not initialized"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def forms(name, count, first=0, kind="call"):
    return ["%s_%03d_%s" % (kind, i, name) for i in range(first, first + count)]


def accessors(*names):
    return [a + n for n in names for a in ("get_", "set_")]


def getsa(*names):
    return ["getsa_" + n for n in names]


# The entry points of each class in binding order, as the class tables list
# them: (binding class, class name, entries).
CLASSES = [
    ("WrpCs_Metafile_BFDACD80", "Metafile",
     forms("Metafile", 2, kind="ctor") + forms("GetMetafileHeader", 3) +
     ["call_000_PlayRecord"] + HELPERS),
    ("WrpCs_ColorMap_8D7E2A03", "ColorMap",
     ["ctor_000_ColorMap"] + accessors("OldColor", "NewColor") + HELPERS),
    ("WrpCs_Encoder_204592F5", "Encoder",
     ["ctor_000_Encoder", "get_Guid"] +
     getsa("Compression", "ColorDepth", "ScanMethod", "Version", "RenderMethod", "Quality",
           "Transformation", "LuminanceTable", "ChrominanceTable", "SaveFlag", "ColorSpace",
           "ImageItems", "SaveAsCmyk") + HELPERS),
    ("WrpCs_FrameDim_21CBBE05", "FrameDimension",
     ["ctor_000_FrameDimension", "get_Guid"] + getsa("Time", "Resolution", "Page") + HELPERS),
    ("WrpCs_ImageFor_880E0B3C", "ImageFormat",
     ["ctor_000_ImageFormat", "get_Guid"] +
     getsa("MemoryBmp", "Bmp", "Emf", "Wmf", "Gif", "Jpeg", "Png", "Tiff", "Exif", "Icon") +
     HELPERS),
    ("WrpCs_Property_8606C0B8", "PropertyItem",
     accessors("Id", "Len", "Type", "Value") + HELPERS),
    ("WrpCs_WmfPlace_68BFA1A0", "WmfPlaceableFileHeader",
     ["ctor_000_WmfPlaceableFileHeader"] +
     accessors("Key", "Hmf", "BboxLeft", "BboxTop", "BboxRight", "BboxBottom", "Inch", "Reserved",
               "Checksum") + HELPERS),
    ("WrpCs_BitmapDa_A75607BE", "BitmapData",
     ["ctor_000_BitmapData"] + accessors("Width", "Height", "Stride", "PixelFormat", "Reserved") +
     HELPERS),
    ("WrpCs_ColorMat_42325840", "ColorMatrix",
     forms("ColorMatrix", 2, kind="ctor") +
     accessors(*["Matrix%d%d" % (r, c) for r in range(5) for c in range(5)]) + HELPERS),
    ("WrpCs_ColorPal_0C89FCDC", "ColorPalette", ["get_Flags", "get_Entries"] + HELPERS),
    ("WrpCs_EncoderP_91E140D8", "EncoderParameter",
     forms("EncoderParameter", 16, kind="ctor") +
     ["get_Encoder", "set_Encoder", "get_Type", "get_ValueType", "get_NumberOfValues"] + HELPERS),
    ("WrpCs_EncoderP_B25906EE", "EncoderParameters",
     forms("EncoderParameters", 2, kind="ctor") + accessors("Param") + HELPERS),
    ("WrpCs_ImageAtt_0C843815", "ImageAttributes",
     ["ctor_000_ImageAttributes"] + forms("SetColorMatrix", 3) + forms("ClearColorMatrix", 2) +
     forms("SetColorMatrices", 3) + forms("SetThreshold", 2) + forms("ClearThreshold", 2) +
     forms("SetGamma", 2) + forms("ClearGamma", 2) + forms("SetNoOp", 2) + forms("ClearNoOp", 2) +
     forms("SetColorKey", 2) + forms("ClearColorKey", 2) + forms("SetOutputChannel", 2) +
     forms("ClearOutputChannel", 2) + forms("SetOutputChannelColorProfile", 2) +
     forms("ClearOutputChannelColorProfile", 2) + forms("SetRemapTable", 2) +
     forms("ClearRemapTable", 2) + forms("SetWrapMode", 3) +
     ["call_000_Clone", "call_000_SetBrushRemapTable", "call_000_ClearBrushRemapTable",
      "call_000_GetAdjustedPalette"] + HELPERS),
    ("WrpCs_ImageCod_0B12C88A", "ImageCodecInfo",
     ["call_000_GetImageDecoders", "call_000_GetImageEncoders"] +
     accessors("Clsid", "FormatID", "CodecName", "DllName", "FormatDescription",
               "FilenameExtension", "MimeType", "Flags", "Version", "SignaturePatterns",
               "SignatureMasks") + HELPERS),
    ("WrpCs_Metafile_C87B6E42", "MetafileHeader",
     ["call_000_Is" + n for n in ("Display", "Emf", "EmfOrEmfPlus", "EmfPlus", "EmfPlusDual",
                                  "EmfPlusOnly", "Wmf", "WmfPlaceable")] +
     ["get_" + n for n in ("Bounds", "DpiX", "DpiY", "EmfPlusHeaderSize", "LogicalDpiX",
                           "LogicalDpiY", "MetafileSize", "Type", "Version", "WmfHeader")] +
     HELPERS),
    ("WrpCs_MetaHead_5E7F4C80", "MetaHeader",
     ["ctor_000_MetaHeader"] +
     accessors("HeaderSize", "MaxRecord", "NoObjects", "NoParameters", "Size", "Type", "Version") +
     HELPERS),
]
DISPOSABLE = ["Metafile", "EncoderParameter", "EncoderParameters", "ImageAttributes"]

# Enumerations in creation order: (name, binding class, members as
# "PYTHON_NAME:ManagedName" pairs in member order).
ENUMS = [
    ("ColorAdjustType", IM + "WrpCs_ColorAdj_AC8A7CFC", (
        "DEFAULT:Default BITMAP:Bitmap BRUSH:Brush PEN:Pen TEXT:Text COUNT:Count ANY:Any"
    ).split()),
    ("ColorChannelFlag", IM + "WrpCs_ColorCha_EEA5E04E", (
        "COLOR_CHANNEL_C:ColorChannelC COLOR_CHANNEL_M:ColorChannelM "
        "COLOR_CHANNEL_Y:ColorChannelY COLOR_CHANNEL_K:ColorChannelK "
        "COLOR_CHANNEL_LAST:ColorChannelLast"
    ).split()),
    ("ColorMapType", IM + "WrpCs_ColorMap_35627A60", (
        "DEFAULT:Default BRUSH:Brush"
    ).split()),
    ("ColorMatrixFlag", IM + "WrpCs_ColorMat_66FE4649", (
        "DEFAULT:Default SKIP_GRAYS:SkipGrays ALT_GRAYS:AltGrays"
    ).split()),
    ("ColorMode", IM + "WrpCs_ColorMod_826AA46C", (
        "ARGB_32_MODE:Argb32Mode ARGB_64_MODE:Argb64Mode"
    ).split()),
    ("EmfPlusRecordType", IM + "WrpCs_EmfPlusR_B58F0111", (
        "WMF_RECORD_BASE:WmfRecordBase WMF_SET_BK_COLOR:WmfSetBkColor "
        "WMF_SET_BK_MODE:WmfSetBkMode WMF_SET_MAP_MODE:WmfSetMapMode WMF_SET_ROP2:WmfSetROP2 "
        "WMF_SET_REL_ABS:WmfSetRelAbs WMF_SET_POLY_FILL_MODE:WmfSetPolyFillMode "
        "WMF_SET_STRETCH_BLT_MODE:WmfSetStretchBltMode "
        "WMF_SET_TEXT_CHAR_EXTRA:WmfSetTextCharExtra WMF_SET_TEXT_COLOR:WmfSetTextColor "
        "WMF_SET_TEXT_JUSTIFICATION:WmfSetTextJustification WMF_SET_WINDOW_ORG:WmfSetWindowOrg "
        "WMF_SET_WINDOW_EXT:WmfSetWindowExt WMF_SET_VIEWPORT_ORG:WmfSetViewportOrg "
        "WMF_SET_VIEWPORT_EXT:WmfSetViewportExt WMF_OFFSET_WINDOW_ORG:WmfOffsetWindowOrg "
        "WMF_SCALE_WINDOW_EXT:WmfScaleWindowExt WMF_OFFSET_VIEWPORT_ORG:WmfOffsetViewportOrg "
        "WMF_SCALE_VIEWPORT_EXT:WmfScaleViewportExt WMF_LINE_TO:WmfLineTo WMF_MOVE_TO:WmfMoveTo "
        "WMF_EXCLUDE_CLIP_RECT:WmfExcludeClipRect WMF_INTERSECT_CLIP_RECT:WmfIntersectClipRect "
        "WMF_ARC:WmfArc WMF_ELLIPSE:WmfEllipse WMF_FLOOD_FILL:WmfFloodFill WMF_PIE:WmfPie "
        "WMF_RECTANGLE:WmfRectangle WMF_ROUND_RECT:WmfRoundRect WMF_PAT_BLT:WmfPatBlt "
        "WMF_SAVE_DC:WmfSaveDC WMF_SET_PIXEL:WmfSetPixel WMF_OFFSET_CILP_RGN:WmfOffsetCilpRgn "
        "WMF_TEXT_OUT:WmfTextOut WMF_BIT_BLT:WmfBitBlt WMF_STRETCH_BLT:WmfStretchBlt "
        "WMF_POLYGON:WmfPolygon WMF_POLYLINE:WmfPolyline WMF_ESCAPE:WmfEscape "
        "WMF_RESTORE_DC:WmfRestoreDC WMF_FILL_REGION:WmfFillRegion "
        "WMF_FRAME_REGION:WmfFrameRegion WMF_INVERT_REGION:WmfInvertRegion "
        "WMF_PAINT_REGION:WmfPaintRegion WMF_SELECT_CLIP_REGION:WmfSelectClipRegion "
        "WMF_SELECT_OBJECT:WmfSelectObject WMF_SET_TEXT_ALIGN:WmfSetTextAlign WMF_CHORD:WmfChord "
        "WMF_SET_MAPPER_FLAGS:WmfSetMapperFlags WMF_EXT_TEXT_OUT:WmfExtTextOut "
        "WMF_SET_DIB_TO_DEV:WmfSetDibToDev WMF_SELECT_PALETTE:WmfSelectPalette "
        "WMF_REALIZE_PALETTE:WmfRealizePalette WMF_ANIMATE_PALETTE:WmfAnimatePalette "
        "WMF_SET_PAL_ENTRIES:WmfSetPalEntries WMF_POLY_POLYGON:WmfPolyPolygon "
        "WMF_RESIZE_PALETTE:WmfResizePalette WMF_DIB_BIT_BLT:WmfDibBitBlt "
        "WMF_DIB_STRETCH_BLT:WmfDibStretchBlt "
        "WMF_DIB_CREATE_PATTERN_BRUSH:WmfDibCreatePatternBrush WMF_STRETCH_DIB:WmfStretchDib "
        "WMF_EXT_FLOOD_FILL:WmfExtFloodFill WMF_SET_LAYOUT:WmfSetLayout "
        "WMF_DELETE_OBJECT:WmfDeleteObject WMF_CREATE_PALETTE:WmfCreatePalette "
        "WMF_CREATE_PATTERN_BRUSH:WmfCreatePatternBrush "
        "WMF_CREATE_PEN_INDIRECT:WmfCreatePenIndirect "
        "WMF_CREATE_FONT_INDIRECT:WmfCreateFontIndirect "
        "WMF_CREATE_BRUSH_INDIRECT:WmfCreateBrushIndirect WMF_CREATE_REGION:WmfCreateRegion "
        "EMF_HEADER:EmfHeader EMF_POLY_BEZIER:EmfPolyBezier EMF_POLYGON:EmfPolygon "
        "EMF_POLYLINE:EmfPolyline EMF_POLY_BEZIER_TO:EmfPolyBezierTo "
        "EMF_POLY_LINE_TO:EmfPolyLineTo EMF_POLY_POLYLINE:EmfPolyPolyline "
        "EMF_POLY_POLYGON:EmfPolyPolygon EMF_SET_WINDOW_EXT_EX:EmfSetWindowExtEx "
        "EMF_SET_WINDOW_ORG_EX:EmfSetWindowOrgEx EMF_SET_VIEWPORT_EXT_EX:EmfSetViewportExtEx "
        "EMF_SET_VIEWPORT_ORG_EX:EmfSetViewportOrgEx EMF_SET_BRUSH_ORG_EX:EmfSetBrushOrgEx "
        "EMF_EOF:EmfEof EMF_SET_PIXEL_V:EmfSetPixelV EMF_SET_MAPPER_FLAGS:EmfSetMapperFlags "
        "EMF_SET_MAP_MODE:EmfSetMapMode EMF_SET_BK_MODE:EmfSetBkMode "
        "EMF_SET_POLY_FILL_MODE:EmfSetPolyFillMode EMF_SET_ROP2:EmfSetROP2 "
        "EMF_SET_STRETCH_BLT_MODE:EmfSetStretchBltMode EMF_SET_TEXT_ALIGN:EmfSetTextAlign "
        "EMF_SET_COLOR_ADJUSTMENT:EmfSetColorAdjustment EMF_SET_TEXT_COLOR:EmfSetTextColor "
        "EMF_SET_BK_COLOR:EmfSetBkColor EMF_OFFSET_CLIP_RGN:EmfOffsetClipRgn "
        "EMF_MOVE_TO_EX:EmfMoveToEx EMF_SET_META_RGN:EmfSetMetaRgn "
        "EMF_EXCLUDE_CLIP_RECT:EmfExcludeClipRect EMF_INTERSECT_CLIP_RECT:EmfIntersectClipRect "
        "EMF_SCALE_VIEWPORT_EXT_EX:EmfScaleViewportExtEx "
        "EMF_SCALE_WINDOW_EXT_EX:EmfScaleWindowExtEx EMF_SAVE_DC:EmfSaveDC "
        "EMF_RESTORE_DC:EmfRestoreDC EMF_SET_WORLD_TRANSFORM:EmfSetWorldTransform "
        "EMF_MODIFY_WORLD_TRANSFORM:EmfModifyWorldTransform EMF_SELECT_OBJECT:EmfSelectObject "
        "EMF_CREATE_PEN:EmfCreatePen EMF_CREATE_BRUSH_INDIRECT:EmfCreateBrushIndirect "
        "EMF_DELETE_OBJECT:EmfDeleteObject EMF_ANGLE_ARC:EmfAngleArc EMF_ELLIPSE:EmfEllipse "
        "EMF_RECTANGLE:EmfRectangle EMF_ROUND_RECT:EmfRoundRect EMF_ROUND_ARC:EmfRoundArc "
        "EMF_CHORD:EmfChord EMF_PIE:EmfPie EMF_SELECT_PALETTE:EmfSelectPalette "
        "EMF_CREATE_PALETTE:EmfCreatePalette EMF_SET_PALETTE_ENTRIES:EmfSetPaletteEntries "
        "EMF_RESIZE_PALETTE:EmfResizePalette EMF_REALIZE_PALETTE:EmfRealizePalette "
        "EMF_EXT_FLOOD_FILL:EmfExtFloodFill EMF_LINE_TO:EmfLineTo EMF_ARC_TO:EmfArcTo "
        "EMF_POLY_DRAW:EmfPolyDraw EMF_SET_ARC_DIRECTION:EmfSetArcDirection "
        "EMF_SET_MITER_LIMIT:EmfSetMiterLimit EMF_BEGIN_PATH:EmfBeginPath EMF_END_PATH:EmfEndPath "
        "EMF_CLOSE_FIGURE:EmfCloseFigure EMF_FILL_PATH:EmfFillPath "
        "EMF_STROKE_AND_FILL_PATH:EmfStrokeAndFillPath EMF_STROKE_PATH:EmfStrokePath "
        "EMF_FLATTEN_PATH:EmfFlattenPath EMF_WIDEN_PATH:EmfWidenPath "
        "EMF_SELECT_CLIP_PATH:EmfSelectClipPath EMF_ABORT_PATH:EmfAbortPath "
        "EMF_RESERVED069:EmfReserved069 EMF_GDI_COMMENT:EmfGdiComment EMF_FILL_RGN:EmfFillRgn "
        "EMF_FRAME_RGN:EmfFrameRgn EMF_INVERT_RGN:EmfInvertRgn EMF_PAINT_RGN:EmfPaintRgn "
        "EMF_EXT_SELECT_CLIP_RGN:EmfExtSelectClipRgn EMF_BIT_BLT:EmfBitBlt "
        "EMF_STRETCH_BLT:EmfStretchBlt EMF_MASK_BLT:EmfMaskBlt EMF_PLG_BLT:EmfPlgBlt "
        "EMF_SET_DI_BITS_TO_DEVICE:EmfSetDIBitsToDevice EMF_STRETCH_DI_BITS:EmfStretchDIBits "
        "EMF_EXT_CREATE_FONT_INDIRECT:EmfExtCreateFontIndirect EMF_EXT_TEXT_OUT_A:EmfExtTextOutA "
        "EMF_EXT_TEXT_OUT_W:EmfExtTextOutW EMF_POLY_BEZIER16:EmfPolyBezier16 "
        "EMF_POLYGON16:EmfPolygon16 EMF_POLYLINE16:EmfPolyline16 "
        "EMF_POLY_BEZIER_TO16:EmfPolyBezierTo16 EMF_POLYLINE_TO16:EmfPolylineTo16 "
        "EMF_POLY_POLYLINE16:EmfPolyPolyline16 EMF_POLY_POLYGON16:EmfPolyPolygon16 "
        "EMF_POLY_DRAW16:EmfPolyDraw16 EMF_CREATE_MONO_BRUSH:EmfCreateMonoBrush "
        "EMF_CREATE_DIB_PATTERN_BRUSH_PT:EmfCreateDibPatternBrushPt "
        "EMF_EXT_CREATE_PEN:EmfExtCreatePen EMF_POLY_TEXT_OUT_A:EmfPolyTextOutA "
        "EMF_POLY_TEXT_OUT_W:EmfPolyTextOutW EMF_SET_ICM_MODE:EmfSetIcmMode "
        "EMF_CREATE_COLOR_SPACE:EmfCreateColorSpace EMF_SET_COLOR_SPACE:EmfSetColorSpace "
        "EMF_DELETE_COLOR_SPACE:EmfDeleteColorSpace EMF_GLS_RECORD:EmfGlsRecord "
        "EMF_GLS_BOUNDED_RECORD:EmfGlsBoundedRecord EMF_PIXEL_FORMAT:EmfPixelFormat "
        "EMF_DRAW_ESCAPE:EmfDrawEscape EMF_EXT_ESCAPE:EmfExtEscape EMF_START_DOC:EmfStartDoc "
        "EMF_SMALL_TEXT_OUT:EmfSmallTextOut EMF_FORCE_UFI_MAPPING:EmfForceUfiMapping "
        "EMF_NAMED_ESCPAE:EmfNamedEscpae EMF_COLOR_CORRECT_PALETTE:EmfColorCorrectPalette "
        "EMF_SET_ICM_PROFILE_A:EmfSetIcmProfileA EMF_SET_ICM_PROFILE_W:EmfSetIcmProfileW "
        "EMF_ALPHA_BLEND:EmfAlphaBlend EMF_SET_LAYOUT:EmfSetLayout "
        "EMF_TRANSPARENT_BLT:EmfTransparentBlt EMF_RESERVED117:EmfReserved117 "
        "EMF_GRADIENT_FILL:EmfGradientFill EMF_SET_LINKED_UFIS:EmfSetLinkedUfis "
        "EMF_SET_TEXT_JUSTIFICATION:EmfSetTextJustification "
        "EMF_COLOR_MATCH_TO_TARGET_W:EmfColorMatchToTargetW "
        "EMF_CREATE_COLOR_SPACE_W:EmfCreateColorSpaceW EMF_MAX:EmfMax EMF_MIN:EmfMin "
        "EMF_PLUS_RECORD_BASE:EmfPlusRecordBase INVALID:Invalid HEADER:Header "
        "END_OF_FILE:EndOfFile COMMENT:Comment GET_DC:GetDC MULTI_FORMAT_START:MultiFormatStart "
        "MULTI_FORMAT_SECTION:MultiFormatSection MULTI_FORMAT_END:MultiFormatEnd OBJECT:Object "
        "CLEAR:Clear FILL_RECTS:FillRects DRAW_RECTS:DrawRects FILL_POLYGON:FillPolygon "
        "DRAW_LINES:DrawLines FILL_ELLIPSE:FillEllipse DRAW_ELLIPSE:DrawEllipse FILL_PIE:FillPie "
        "DRAW_PIE:DrawPie DRAW_ARC:DrawArc FILL_REGION:FillRegion FILL_PATH:FillPath "
        "DRAW_PATH:DrawPath FILL_CLOSED_CURVE:FillClosedCurve DRAW_CLOSED_CURVE:DrawClosedCurve "
        "DRAW_CURVE:DrawCurve DRAW_BEZIERS:DrawBeziers DRAW_IMAGE:DrawImage "
        "DRAW_IMAGE_POINTS:DrawImagePoints DRAW_STRING:DrawString "
        "SET_RENDERING_ORIGIN:SetRenderingOrigin SET_ANTI_ALIAS_MODE:SetAntiAliasMode "
        "SET_TEXT_RENDERING_HINT:SetTextRenderingHint SET_TEXT_CONTRAST:SetTextContrast "
        "SET_INTERPOLATION_MODE:SetInterpolationMode SET_PIXEL_OFFSET_MODE:SetPixelOffsetMode "
        "SET_COMPOSITING_MODE:SetCompositingMode SET_COMPOSITING_QUALITY:SetCompositingQuality "
        "SAVE:Save RESTORE:Restore BEGIN_CONTAINER:BeginContainer "
        "BEGIN_CONTAINER_NO_PARAMS:BeginContainerNoParams END_CONTAINER:EndContainer "
        "SET_WORLD_TRANSFORM:SetWorldTransform RESET_WORLD_TRANSFORM:ResetWorldTransform "
        "MULTIPLY_WORLD_TRANSFORM:MultiplyWorldTransform "
        "TRANSLATE_WORLD_TRANSFORM:TranslateWorldTransform "
        "SCALE_WORLD_TRANSFORM:ScaleWorldTransform ROTATE_WORLD_TRANSFORM:RotateWorldTransform "
        "SET_PAGE_TRANSFORM:SetPageTransform RESET_CLIP:ResetClip SET_CLIP_RECT:SetClipRect "
        "SET_CLIP_PATH:SetClipPath SET_CLIP_REGION:SetClipRegion OFFSET_CLIP:OffsetClip "
        "DRAW_DRIVER_STRING:DrawDriverString TOTAL:Total MAX:Max MIN:Min"
    ).split()),
    ("EmfType", IM + "WrpCs_EmfType_9A75855A", (
        "EMF_ONLY:EmfOnly EMF_PLUS_ONLY:EmfPlusOnly EMF_PLUS_DUAL:EmfPlusDual"
    ).split()),
    ("EncoderParameterValueType", IM + "WrpCs_EncoderP_A2F3BB81", (
        "VALUE_TYPE_BYTE:ValueTypeByte VALUE_TYPE_ASCII:ValueTypeAscii "
        "VALUE_TYPE_SHORT:ValueTypeShort VALUE_TYPE_LONG:ValueTypeLong "
        "VALUE_TYPE_RATIONAL:ValueTypeRational VALUE_TYPE_LONG_RANGE:ValueTypeLongRange "
        "VALUE_TYPE_UNDEFINED:ValueTypeUndefined VALUE_TYPE_RATIONAL_RANGE:ValueTypeRationalRange "
        "VALUE_TYPE_POINTER:ValueTypePointer"
    ).split()),
    ("EncoderValue", IM + "WrpCs_EncoderV_A31F80D6", (
        "COLOR_TYPE_CMYK:ColorTypeCMYK COLOR_TYPE_YCCK:ColorTypeYCCK "
        "COMPRESSION_LZW:CompressionLZW COMPRESSION_CCITT3:CompressionCCITT3 "
        "COMPRESSION_CCITT4:CompressionCCITT4 COMPRESSION_RLE:CompressionRle "
        "COMPRESSION_NONE:CompressionNone SCAN_METHOD_INTERLACED:ScanMethodInterlaced "
        "SCAN_METHOD_NON_INTERLACED:ScanMethodNonInterlaced VERSION_GIF87:VersionGif87 "
        "VERSION_GIF89:VersionGif89 RENDER_PROGRESSIVE:RenderProgressive "
        "RENDER_NON_PROGRESSIVE:RenderNonProgressive TRANSFORM_ROTATE90:TransformRotate90 "
        "TRANSFORM_ROTATE180:TransformRotate180 TRANSFORM_ROTATE270:TransformRotate270 "
        "TRANSFORM_FLIP_HORIZONTAL:TransformFlipHorizontal "
        "TRANSFORM_FLIP_VERTICAL:TransformFlipVertical MULTI_FRAME:MultiFrame "
        "LAST_FRAME:LastFrame FLUSH:Flush FRAME_DIMENSION_TIME:FrameDimensionTime "
        "FRAME_DIMENSION_RESOLUTION:FrameDimensionResolution "
        "FRAME_DIMENSION_PAGE:FrameDimensionPage"
    ).split()),
    ("ImageCodecFlags", IM + "WrpCs_ImageCod_1A59958E", (
        "ENCODER:Encoder DECODER:Decoder SUPPORT_BITMAP:SupportBitmap "
        "SUPPORT_VECTOR:SupportVector SEEKABLE_ENCODE:SeekableEncode "
        "BLOCKING_DECODE:BlockingDecode BUILTIN:Builtin SYSTEM:System USER:User"
    ).split()),
    ("ImageFlags", IM + "WrpCs_ImageFla_0C0AE455", (
        "NONE:None SCALABLE:Scalable HAS_ALPHA:HasAlpha HAS_TRANSLUCENT:HasTranslucent "
        "PARTIALLY_SCALABLE:PartiallyScalable COLOR_SPACE_RGB:ColorSpaceRgb "
        "COLOR_SPACE_CMYK:ColorSpaceCmyk COLOR_SPACE_GRAY:ColorSpaceGray "
        "COLOR_SPACE_YCBCR:ColorSpaceYcbcr COLOR_SPACE_YCCK:ColorSpaceYcck "
        "HAS_REAL_DPI:HasRealDpi HAS_REAL_PIXEL_SIZE:HasRealPixelSize READ_ONLY:ReadOnly "
        "CACHING:Caching"
    ).split()),
    ("ImageLockMode", IM + "WrpCs_ImageLoc_7313FE18", (
        "READ_ONLY:ReadOnly WRITE_ONLY:WriteOnly READ_WRITE:ReadWrite "
        "USER_INPUT_BUFFER:UserInputBuffer"
    ).split()),
    ("MetafileType", IM + "WrpCs_Metafile_2707B8E1", (
        "INVALID:Invalid WMF:Wmf WMF_PLACEABLE:WmfPlaceable EMF:Emf EMF_PLUS_ONLY:EmfPlusOnly "
        "EMF_PLUS_DUAL:EmfPlusDual"
    ).split()),
    ("PaletteFlags", IM + "WrpCs_PaletteF_A613E5AD", (
        "HAS_ALPHA:HasAlpha GRAY_SCALE:GrayScale HALFTONE:Halftone"
    ).split()),
    ("PixelFormat", IM + "WrpCs_PixelFor_DFA13539", (
        "INDEXED:Indexed GDI:Gdi ALPHA:Alpha P_ALPHA:PAlpha EXTENDED:Extended CANONICAL:Canonical "
        "UNDEFINED:Undefined DONT_CARE:DontCare FORMAT_1BPP_INDEXED:Format1bppIndexed "
        "FORMAT_4BPP_INDEXED:Format4bppIndexed FORMAT_8BPP_INDEXED:Format8bppIndexed "
        "FORMAT_16BPP_GRAY_SCALE:Format16bppGrayScale FORMAT_16BPP_RGB_555:Format16bppRgb555 "
        "FORMAT_16BPP_RGB_565:Format16bppRgb565 FORMAT_16BPP_ARGB_1555:Format16bppArgb1555 "
        "FORMAT_24BPP_RGB:Format24bppRgb FORMAT_32BPP_RGB:Format32bppRgb "
        "FORMAT_32BPP_ARGB:Format32bppArgb FORMAT_32BPP_P_ARGB:Format32bppPArgb "
        "FORMAT_48BPP_RGB:Format48bppRgb FORMAT_64BPP_ARGB:Format64bppArgb "
        "FORMAT_64BPP_P_ARGB:Format64bppPArgb MAX:Max"
    ).split()),
    ("MetafileFrameUnit", IM + "WrpCs_Metafile_CCFB50C8", (
        "PIXEL:Pixel POINT:Point INCH:Inch DOCUMENT:Document MILLIMETER:Millimeter "
        "GDI_COMPATIBLE:GdiCompatible"
    ).split()),
]


def image_format_capsule():
    api = ctypes.pythonapi
    api.PyCapsule_Import.restype = ctypes.c_void_p
    api.PyCapsule_Import.argtypes = [ctypes.c_char_p, ctypes.c_int]
    record = api.PyCapsule_Import(b"korvex.tessaline.imaging._C_APIT_ImageFormat", 0)
    entries = (ctypes.c_void_p * 2).from_address(record)
    return ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object,
                             ctypes.POINTER(ctypes.c_void_p))(entries[0])


def made(name):
    """A new wrapper (through the class capsule) of a new managed object."""
    api = ctypes.pythonapi
    api.PyCapsule_Import.restype = ctypes.c_void_p
    api.PyCapsule_Import.argtypes = [ctypes.c_char_p, ctypes.c_int]
    record = api.PyCapsule_Import(("korvex.tessaline.imaging._C_APIT_" + name).encode(), 0)
    to_py = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
        (ctypes.c_void_p * 2).from_address(record)[1])
    return to_py(ctl.tb_object_new("System.Drawing.Imaging." + name, 0))


class BindingOrderTest(LeakFree):
    def test_totals(self):
        classes = sum(len(entries) for _, _, entries in CLASSES)
        enums = sum(len(members) + len(ENUM_HELPERS) for _, _, members in ENUMS)
        self.assertEqual((len(CLASSES), classes, len(ENUMS), enums), (16, 341, 16, 485))
        self.assertEqual(len(ENUMS[5][2]) + len(ENUM_HELPERS), 260)  # EmfPlusRecordType

    def test_each_class_binds_its_entry_points_in_order(self):
        for binding_class, name, expected in CLASSES:
            with self.subTest(name):
                getattr(im, name)._is_assignable(None)
                self.assertEqual(bound(IM + binding_class), expected)

    def test_each_enumeration_binds_its_getters_then_the_helpers(self):
        for name, binding_class, members in ENUMS:
            with self.subTest(name):
                self.assertEqual(bound(binding_class),
                                 ["getsa_" + m.split(":")[1] for m in members] + ENUM_HELPERS)


class SubmoduleTest(LeakFree):
    def test_contents_marks_and_bases(self):
        classes = [name for _, name, _ in CLASSES]
        enums = [name for name, _, _ in ENUMS]
        names = [n for n in vars(im) if not n.startswith("__")]
        self.assertEqual(names, enums + [n for c in classes for n in (c, "_C_APIT_" + c)])
        self.assertNotIn(im.__name__, sys.modules)
        disposable = type(t.Pen.__dict__["_additional_interfaces"].copy().pop())
        for name in classes:
            cls = getattr(im, name)
            with self.subTest(name):
                self.assertEqual(cls.__module__, "korvex.tessaline.imaging")
                self.assertIn('"korvex.tessaline.imaging._C_APIT_%s"' % name,
                              repr(vars(im)["_C_APIT_" + name]))
                self.assertIs(cls.__dict__["_korvex_clr_host"], None)
                self.assertIs(cls.__dict__["_korvex_clr_castable_obj"], None)
                self.assertEqual(hasattr(cls, "__enter__"), name in DISPOSABLE)
                if name in DISPOSABLE:
                    for mark in ("_additional_interfaces", "_implicit_interfaces"):
                        self.assertEqual([type(x) for x in cls.__dict__[mark]], [disposable])
                self.assertEqual(cls.__bases__, (t.Image,) if name == "Metafile" else (object,))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})
        for name in ("PropertyItem", "ColorPalette", "ImageCodecInfo", "MetafileHeader"):
            with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                getattr(im, name)()

    def test_classes_bind_on_first_use(self):
        code = ("import json, korvex_testbed\n"
                "import korvex.tessaline as t\n"
                "b = lambda: len(korvex_testbed.bound(%r))\n"
                "before = [b(), 'QUALITY' in vars(t.imaging.Encoder)]\n"
                "t.imaging.Encoder.QUALITY\n"
                "print(json.dumps(before + [b()]))\n" % (IM + "WrpCs_Encoder_204592F5"))
        self.assertEqual(korvex_testbed.run_fresh_json(code), [0, True, 20])

    def test_the_image_format_capsule(self):
        to_clr = image_format_capsule()
        handle = ctypes.c_void_p(1)
        self.assertEqual(to_clr(None, ctypes.byref(handle)), 1)
        self.assertIsNone(handle.value)
        png = im.ImageFormat.png
        self.assertEqual(to_clr(png, ctypes.byref(handle)), 1)
        self.assertEqual(handle.value, handle_of(png))
        with self.assertRaisesRegex(TypeError, r"^can't build ImageFormat value from "
                                               r"'korvex\.tessaline\.imaging\.Encoder'$"):
            to_clr(im.Encoder.QUALITY, ctypes.byref(handle))


class GuidAndStaticFieldTest(LeakFree):
    def test_guids_cross_in_bytes_le_order(self):
        u = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        self.assertNotEqual(u.bytes, u.bytes_le)
        for cls, binding_class in ((im.ImageFormat, "WrpCs_ImageFor_880E0B3C"),
                                   (im.FrameDimension, "WrpCs_FrameDim_21CBBE05"),
                                   (im.Encoder, "WrpCs_Encoder_204592F5")):
            with self.subTest(cls.__name__):
                ctl.tb_call_log_clear()
                obj = cls(guid=u)
                self.assertEqual(obj.guid, u)
                self.assertEqual(calls(IM + binding_class)[0],
                                 ("ctor_000_" + cls.__name__, "guid(%s)" % u))
        codec = made("ImageCodecInfo")
        codec.clsid = u
        self.assertEqual(codec.clsid, u)
        codec.format_id = uuid.UUID(int=0)
        self.assertEqual(calls(IM + "WrpCs_ImageCod_0B12C88A")[-1][1].split(", ")[1],
                         "guid(00000000-0000-0000-0000-000000000000)")
        with self.assertRaisesRegex(TypeError, r"^can't build Guid from 'str'$"):
            codec.clsid = str(u)

    def test_guids_refuse_other_values(self):
        u = uuid.uuid4()
        for value in (None, str(u), u.bytes_le):
            with self.subTest(value=value):
                with self.assertRaisesRegex(TypeError, r"^can't build Guid from '%s'$"
                                            % type(value).__name__):
                    im.ImageFormat(value)
        with self.assertRaisesRegex(TypeError, "(?i)required|missing"):
            im.ImageFormat()
        self.assertEqual(calls(IM + "WrpCs_ImageFor_880E0B3C"), [])

    def test_static_fields(self):
        rows = [(im.ImageFormat, "png", "PNG", "getsa_Png"),
                (im.FrameDimension, "page", "PAGE", "getsa_Page"),
                (im.Encoder, "QUALITY", "quality", "getsa_Quality")]
        for cls, name, other, getter in rows:
            with self.subTest(name):
                first, second = getattr(cls, name), getattr(cls, name)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertFalse(hasattr(cls, other))
                instance = cls(uuid.uuid4())
                self.assertIs(type(getattr(instance, name)), cls)
                with self.assertRaises((AttributeError, TypeError)):
                    setattr(cls, name, None)
        self.assertIs(im.ImageFormat.png == im.FrameDimension.page, False)
        gets = [m for m, _ in calls(IM + "WrpCs_Encoder_204592F5") if m.startswith("getsa_")]
        self.assertEqual(gets, ["getsa_Quality"] * 3)

    def test_a_second_init_releases_the_first_handle(self):
        f = im.ImageFormat(uuid.uuid4())
        live = ctl.tb_live_handles()
        f.__init__(uuid.uuid4())
        self.assertEqual(ctl.tb_live_handles(), live)


class EncoderParameterTest(LeakFree):
    ENTRY = IM + "WrpCs_EncoderP_91E140D8"

    def routed(self, *args, **kwds):
        ctl.tb_call_log_clear()
        with im.EncoderParameter(*args, **kwds):
            pass
        return [m for m, _ in calls(self.ENTRY) if m.startswith("ctor_")]

    def test_the_sixteen_forms(self):
        e = im.Encoder.QUALITY
        rows = [((e, 90), {}, 0), ((e, 1.9), {}, 0), ((e, 300), {}, 2), ((e, 300.0), {}, 2),
                ((e, -1), {}, 2), ((e, 70000), {}, 3), ((e, decimal.Decimal("7.5")), {}, 0),
                ((e, im.EncoderValue.FLUSH), {}, 0), ((e, 1, True), {}, 1), ((e, 1, 1), {}, 4),
                ((e, 1, 2 ** 40), {}, 5), ((e, 1, 2, 3, 4), {}, 6), ((e, None), {}, 7),
                ((e, "text"), {}, 7), ((e, b""), {}, 8), ((e, bytearray(b"ab"), False), {}, 9),
                ((e, []), {}, 10), ((e, (1, 2)), {}, 10), ((e, [1], [2]), {}, 12),
                ((e, [1], [2], [3], [4]), {}, 14), ((e, 1, 2, 3), {}, 15),
                ((e,), {"numerator1": 1, "demoninator1": 2, "numerator2": 3, "demoninator2": 4}, 6),
                ((e,), {"numerator": [1], "denominator": [2]}, 12),
                ((e,), {"number_of_values": 1, "type": 2, "value": 3}, 15),
                ((None, 5), {}, 0)]
        for index, (args, kwds, form) in enumerate(rows):
            with self.subTest(index=index, form=form):  # wrappers stay out of the test's record
                self.assertEqual(self.routed(*args, **kwds), ["ctor_%03d_EncoderParameter" % form])

    def test_calls_that_fit_no_form(self):
        e = im.Encoder.QUALITY
        rows = [((e, True), {}), ((e, float("nan")), {}), ((e, {}), {}),
                ((e,), {"numerator1": 1, "denominator1": 2, "numerator2": 3, "denominator2": 4})]
        for index, (args, kwds) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    im.EncoderParameter(*args, **kwds)
                self.assertEqual(len(caught.exception.args[0]), 16)
                self.assertEqual(calls(self.ENTRY), [])
        with self.assertRaises(TypeError) as caught:
            im.EncoderParameter(e, float("nan"))
        self.assertEqual(caught.exception.args[0][0], "value is not a number")

    def test_a_byte_buffer_is_released_after_every_attempt(self):
        data = bytearray(b"abc")
        with self.assertRaises(TypeError):
            im.EncoderParameter(im.Encoder.QUALITY, data, 1)  # bytes form tried, bool refused
        data.extend(b"d")
        p = im.EncoderParameter(im.Encoder.QUALITY, data, True)
        data.extend(b"e")
        self.assertEqual(len(data), 5)
        del p

    def test_parameters_and_properties(self):
        ps = im.EncoderParameters(count=3)
        im.EncoderParameters()
        with self.assertRaises(TypeError) as caught:
            im.EncoderParameters(3, 4)
        self.assertEqual(len(caught.exception.args[0]), 2)
        p1 = im.EncoderParameter(im.Encoder.QUALITY, 90)
        p2 = im.EncoderParameter(im.Encoder.COMPRESSION, 2)
        for value in ([p1, p2], (p1, p2)):
            ps.param = value
            self.assertEqual(type(ps.param).__name__, "_ArrayWrapper_91E140D8")
            self.assertEqual([type(p) for p in ps.param], [im.EncoderParameter] * 2)
        with self.assertRaisesRegex(TypeError, r"^can't build Array value from 'int'$"):
            ps.param = 5
        with self.assertRaises(TypeError):
            del ps.param
        p1.encoder = None
        self.assertIsNone(p1.encoder)
        self.assertIsInstance(p1.value_type, int)
        with self.assertRaises(AttributeError):
            p1.type = 1


class ImageAttributesTest(LeakFree):
    ENTRY = IM + "WrpCs_ImageAtt_0C843815"

    def test_routing(self):
        ia = im.ImageAttributes()
        me = handle_text(ia)
        m = im.ColorMatrix()
        red = t.Color.red
        cm = im.ColorMap()
        palette = made("ColorPalette")
        rows = [(lambda: ia.set_color_matrix(m, 1), "call_001_SetColorMatrix", None),
                (lambda: ia.set_color_matrix(m, 1, 2), "call_002_SetColorMatrix", None),
                (lambda: ia.set_color_matrix(m, flags=1), "call_001_SetColorMatrix", None),
                (lambda: ia.set_color_matrix(None), "call_000_SetColorMatrix", "null"),
                (lambda: ia.set_color_matrices(m, m, mode=1, type=2), "call_002_SetColorMatrices",
                 None),
                (lambda: ia.set_threshold(1), "call_000_SetThreshold", "1"),
                (lambda: ia.set_threshold(0.5, 1), "call_001_SetThreshold", "0.5, 1"),
                (lambda: ia.set_no_op(type=1), "call_001_SetNoOp", "1"),
                (lambda: ia.clear_no_op(), "call_000_ClearNoOp", ""),
                (lambda: ia.set_wrap_mode(0), "call_000_SetWrapMode", "0"),
                (lambda: ia.set_wrap_mode(0, red), "call_001_SetWrapMode", None),
                (lambda: ia.set_wrap_mode(0, red, True), "call_002_SetWrapMode", None),
                (lambda: ia.set_output_channel_color_profile(None),
                 "call_000_SetOutputChannelColorProfile", "null"),
                (lambda: ia.set_remap_table([cm, cm]), "call_000_SetRemapTable", None),
                (lambda: ia.set_remap_table((cm,), 1), "call_001_SetRemapTable", None),
                (lambda: ia.set_remap_table(None), "call_000_SetRemapTable", None),
                (lambda: ia.set_brush_remap_table(map=[cm]), "call_000_SetBrushRemapTable", None),
                (lambda: ia.clear_brush_remap_table(), "call_000_ClearBrushRemapTable", ""),
                (lambda: ia.get_adjusted_palette(palette, type=1), "call_000_GetAdjustedPalette",
                 handle_text(palette) + ", 1")]
        for call, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                self.assertIsNone(call())
                log = calls(self.ENTRY)
                self.assertEqual([e for e, _ in log], [entry])
                if args is not None:
                    self.assertEqual(log[0][1], me + (", " + args if args else ""))

    def test_refusals(self):
        ia = im.ImageAttributes()
        rows = [(lambda: ia.set_color_matrix(im.ColorMatrix(), mode=1), 3, None),
                (lambda: ia.set_gamma(True), 2, r"^can't build 'Single' from 'bool'$"),
                (lambda: ia.set_wrap_mode(0, t.Color.red, 1), 3,
                 r"^can't build bool from 'int'$"),
                (lambda: ia.set_remap_table(im.ColorMap()), 2,
                 r"^can't build Array value from 'korvex\.tessaline\.imaging\.ColorMap'$")]
        for index, (call, count, text) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), count)
                if text is not None:
                    self.assertTrue(any(re.match(text, m) for m in messages), messages)
                self.assertEqual(calls(self.ENTRY), [])
        with korvex_testbed.raises_callback_error(self, TypeError,
                                                  "can't build ColorMap value from 'int'"):
            ia.set_remap_table([5])

    def test_context_and_clone(self):
        with self.assertRaisesRegex(KeyError, "inside"):
            with im.ImageAttributes() as ia:
                self.assertIs(type(ia), im.ImageAttributes)
                raise KeyError("inside")
        with self.assertRaises(RuntimeError) as caught:
            ia.clone()
        self.assertEqual(str(caught.exception),
                         disposed_error("System.Drawing.Imaging.ImageAttributes"))
        self.assertIs(type(im.ImageAttributes().clone()), im.ImageAttributes)


class CountingFile(io.RawIOBase):
    """A readable file object holding a picture, four bytes a read, that
    counts the reads the managed side makes."""

    def __init__(self):
        io.RawIOBase.__init__(self)
        self.reads = 0
        self.data = korvex_testbed.picture(1, 1)

    def readable(self):
        return True

    def readinto(self, buffer):
        self.reads += 1
        view = memoryview(buffer)
        count = min(4, len(view), len(self.data))
        view[:count] = self.data[:count]
        self.data = self.data[count:]
        return count


class MetafileTest(LeakFree):
    ENTRY = IM + "WrpCs_Metafile_BFDACD80"

    def test_construction_routes(self):
        picture = korvex_testbed.picture(1, 1)
        emf = korvex_testbed.picture_file("a.emf")
        # (a construction, the entry point, the logged arguments, refused)
        rows = [(lambda: im.Metafile(emf), "ctor_000_Metafile", '"%s"' % emf, False),
                (lambda: im.Metafile(None), "ctor_000_Metafile", "null", True),
                (lambda: im.Metafile(io.BytesIO(picture)), "ctor_001_Metafile", "variant(2)", False),
                (lambda: im.Metafile(stream=None), "ctor_001_Metafile", "variant(0, null)", True)]
        for make, entry, args, refused in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                if refused:  # a null name or stream: the managed side refuses it
                    self.assertRaisesRegex(RuntimeError, "ArgumentNullException", make)
                else:
                    self.assertIs(type(make()), im.Metafile)
                log = calls(self.ENTRY)
                self.assertEqual([e for e, _ in log], [entry])
                self.assertTrue(log[0][1].startswith(args), log[0][1])
        for args in ((), (5,)):
            with self.assertRaises(TypeError) as caught:
                im.Metafile(*args)
            self.assertEqual(len(caught.exception.args[0]), 2)

    def test_the_mixed_header_reader(self):
        descriptor = im.Metafile.__dict__["get_metafile_header"]
        self.assertEqual(type(descriptor).__name__, "_MixMethodDescrType")
        self.assertIs(im.Metafile.get_metafile_header, im.Metafile.get_metafile_header)
        m = im.Metafile(korvex_testbed.picture_file("a.emf"))
        self.assertIsNot(m.get_metafile_header, m.get_metafile_header)
        me = handle_text(m)
        rows = [(lambda: m.get_metafile_header(), "call_000_GetMetafileHeader", me),
                (lambda: im.Metafile.get_metafile_header("b.emf"), "call_002_GetMetafileHeader",
                 '"b.emf"'),
                (lambda: im.Metafile.get_metafile_header(file_name="b.emf"),
                 "call_002_GetMetafileHeader", '"b.emf"'),
                (lambda: im.Metafile.get_metafile_header(
                    io.BytesIO(korvex_testbed.picture(1, 1))), "call_001_GetMetafileHeader",
                 "variant(2)")]
        for call, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                self.assertIs(type(call()), im.MetafileHeader)
                log = calls(self.ENTRY)
                self.assertEqual([e for e, _ in log], [entry])
                if args is not None:
                    self.assertEqual(log[0][1], args)
        with self.assertRaisesRegex(TypeError, r"^get_metafile_header\(\) takes no arguments "
                                               r"\(1 given\)$"):
            m.get_metafile_header("b.emf")
        with self.assertRaises(TypeError) as caught:
            im.Metafile.get_metafile_header(m)  # the static form, which neither overload takes
        self.assertEqual(len(caught.exception.args[0]), 2)

    def test_image_members_act_on_the_metafile(self):
        m = im.Metafile(korvex_testbed.picture_file("a.emf"))
        self.assertIsInstance(m, t.Image)
        me = handle_text(m)
        m.width
        self.assertEqual(calls(NS + "WrpCs_Image_E71BF8B3"), [("get_Width", me)])
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(KeyError, "inside"):
            with m as entered:
                self.assertIs(entered, m)
                raise KeyError("inside")
        self.assertEqual(calls("Korvex.Marlux.Interop.ObjectHost"), [("Dispose", me)])

    def test_a_stream_stays_readable_while_the_metafile_lives(self):
        f = CountingFile()
        before = sys.getrefcount(f)
        m = im.Metafile(f)
        read = f.reads  # the picture, to its end
        self.assertEqual(read, 5)
        self.assertEqual(sys.getrefcount(f), before + 1)
        ref = weakref.ref(f)
        del f
        self.assertIsNotNone(ref())
        m.get_metafile_header()
        self.assertEqual(ref().reads, read + 1)
        f = ref()
        # A read that fails gives the caller the error managed code collects.
        f.readinto = lambda buffer: 1 // 0
        for member in (lambda: m.get_metafile_header(), lambda: m.play_record(1, 0, 0, None)):
            with korvex_testbed.raises_callback_error(self, ZeroDivisionError,
                                                      "integer division or modulo by zero"):
                member()
        del f.readinto
        del m
        gc.collect()
        self.assertEqual(sys.getrefcount(f), before)

    def test_play_record(self):
        m = im.Metafile(korvex_testbed.picture_file("a.emf"))
        me = handle_text(m)
        data = bytearray(b"\x01\x02\x03\x04")
        rows = [((im.EmfPlusRecordType.HEADER, 7, 4, bytes(data)), "%d, 7, 4, bytes(01020304)"
                 % im.EmfPlusRecordType.HEADER),
                ((1, 0, 2, data), "1, 0, 2, bytes(01020304)"),
                ((1, 0, 0, None), "1, 0, 0, null"),
                ((1, 0, 0, memoryview(b"")), "1, 0, 0, bytes()")]
        for args, text in rows:
            with self.subTest(args=args):
                ctl.tb_call_log_clear()
                self.assertIsNone(m.play_record(*args))
                self.assertEqual(calls(self.ENTRY), [("call_000_PlayRecord", me + ", " + text)])
        for size, value in ((5, data), (-1, data), (1, None), (-1, None)):
            with self.subTest(size=size, value=value):
                ctl.tb_call_log_clear()
                with self.assertRaisesRegex(ValueError, r"^size -?\d does not fit a buffer of "
                                                        r"\d bytes$"):
                    m.play_record(1, 0, size, value)
                self.assertEqual(calls(self.ENTRY), [])
        data.extend(b"more")  # no view is left behind
        with self.assertRaisesRegex(TypeError, r"^can't build byte\[\] from 'str'$"):
            m.play_record(1, 0, 0, "text")
        with self.assertRaises(TypeError):
            m.play_record(1, 0, 0)


class RecordTest(LeakFree):
    def test_sixteen_and_thirty_two_bit_fields(self):
        rows = [(im.MetaHeader(), "no_objects", 16), (im.MetaHeader(), "size", 32),
                (im.WmfPlaceableFileHeader(), "inch", 16),
                (im.WmfPlaceableFileHeader(), "reserved", 32), (im.BitmapData(), "stride", 32),
                (made("PropertyItem"), "type", 16)]
        for obj, name, bits in rows:
            low, high = -2 ** (bits - 1), 2 ** (bits - 1) - 1
            kind = "Int%d" % bits
            with self.subTest(name=name):
                for value in (low, -1, high, 7.9):
                    setattr(obj, name, value)
                    self.assertEqual(getattr(obj, name), int(value))
                for value, word in ((high + 1, "big"), (low - 1, "small"),
                                    (float(high + 1), "big")):
                    with self.assertRaisesRegex(OverflowError, r"^value too %s to convert to '%s'$"
                                                % (word, kind)):
                        setattr(obj, name, value)
                with self.assertRaisesRegex(TypeError, r"^can't build '%s' from 'bool'$" % kind):
                    setattr(obj, name, True)
        header = im.MetaHeader()  # the managed field's top bit reads as the sign
        ctl.tb_prop_set_int(ctypes.c_void_p(handle_of(header)), "NoObjects", 0x8000)
        self.assertEqual(header.no_objects, -0x8000)
        for cls in (im.MetaHeader, im.WmfPlaceableFileHeader, im.BitmapData):
            with self.assertRaises(TypeError) as caught:
                cls(1)
            self.assertIsInstance(caught.exception.args[0], str)

    def test_property_item_value(self):
        item = made("PropertyItem")
        for value in (b"ab", bytearray(b"ab"), memoryview(b"xab")[1:]):
            item.value = value
            self.assertEqual(item.value, bytearray(b"ab"))
            self.assertIs(type(item.value), bytearray)
        item.value = None
        self.assertIsNone(item.value)
        with self.assertRaisesRegex(TypeError, r"^can't build byte\[\] from 'str'$"):
            item.value = "ab"
        with self.assertRaises(BufferError):
            item.value = memoryview(b"abcd")[::2]
        item.len = 9  # kept as it is; the value does not change it
        self.assertEqual(item.len, 9)

    def test_header_reads(self):
        header = im.Metafile(korvex_testbed.picture_file("a.emf")).get_metafile_header()
        self.assertIs(header.is_emf(), False)
        self.assertIsInstance(header.dpi_x, float)
        self.assertIs(type(header.type), int)
        self.assertIsNot(header.bounds, header.bounds)
        self.assertIs(type(header.bounds), t.Rectangle)
        self.assertIs(type(header.wmf_header), im.MetaHeader)
        self.assertEqual(header.wmf_header, header.wmf_header)  # the one the header keeps
        ctl.tb_script_result(IM + "WrpCs_Metafile_C87B6E42", "get_WmfHeader", "null")
        self.assertIsNone(header.wmf_header)

    def test_colour_classes(self):
        m = im.ColorMatrix([[1, 0, 0, 0, 0], [0, 1, 0, 0, 0]])
        m.matrix01 = 0.1
        self.assertEqual(m.matrix01, ctypes.c_float(0.1).value)
        with self.assertRaisesRegex(TypeError, r"^can't build 'Single' from 'bool'$"):
            m.matrix00 = True
        with self.assertRaises(TypeError) as caught:
            im.ColorMatrix(5)
        self.assertEqual(caught.exception.args[0][1], "can't build Array value from 'int'")
        cm = im.ColorMap()
        cm.old_color = t.Color.red
        self.assertEqual(cm.old_color, t.Color.red)
        with self.assertRaisesRegex(TypeError, r"^argument should be Color, not 'NoneType'$"):
            cm.new_color = None
        palette = made("ColorPalette")
        self.assertIs(type(palette.flags), int)
        self.assertEqual((type(palette.entries).__name__, len(palette.entries)),
                         ("_ArrayWrapper_ADFCB9C9", 0))
        self.assertIs(im.ColorMatrix() == im.ColorMap(), False)


class CodecInfoTest(LeakFree):
    ENTRY = IM + "WrpCs_ImageCod_0B12C88A"

    def test_signatures_and_codec_lists(self):
        codec = made("ImageCodecInfo")
        for value in ([b"ab", bytearray(b"cd")], (b"ab", memoryview(b"cd"))):
            codec.signature_patterns = value
            patterns = codec.signature_patterns
            self.assertEqual(type(patterns).__name__, "_ArrayWrapper_8A028265")
            self.assertEqual(list(patterns), [bytearray(b"ab"), bytearray(b"cd")])
            self.assertIs(type(patterns[0]), bytearray)
        # The elements' buffers are given back once each element is stored,
        # by item and by slice assignment alike.
        patterns = codec.signature_patterns
        for assign in (lambda v: patterns.__setitem__(0, v),
                       lambda v: patterns.__setitem__(slice(0, 1), [v])):
            element = bytearray(b"ef")
            assign(element)
            element.append(1)  # BufferError while an export is left
            self.assertEqual(patterns[0], bytearray(b"ef"))
        codec.signature_masks = None
        self.assertIsNone(codec.signature_masks)
        with self.assertRaisesRegex(TypeError, r"^can't build Array value from 'int'$"):
            codec.signature_masks = 5
        codec.mime_type = None
        self.assertEqual(calls(self.ENTRY)[-1], ("set_MimeType", handle_text(codec) + ", null"))
        ctl.tb_call_log_clear()
        encoders = im.ImageCodecInfo.get_image_encoders()
        self.assertEqual(type(encoders).__name__, "_ArrayWrapper_0B12C88A")
        self.assertEqual([type(c) for c in encoders], [im.ImageCodecInfo] * 2)
        decoders = encoders[0].get_image_decoders()  # static: the same on an instance
        self.assertIs(type(decoders), type(encoders))
        self.assertEqual([m for m, _ in calls(self.ENTRY) if m.startswith("call_")],
                         ["call_000_GetImageEncoders", "call_000_GetImageDecoders"])


def upper_snake(managed):
    """The members' naming rule: a word starts at a capital after a lower-case
    letter, at a capital after a capital or a digit when a lower-case letter
    follows it, and at digits after a lower-case letter unless they end the
    name."""
    words = re.sub(r"(?<=[a-z])(?=[A-Z])|(?<=[A-Z0-9])(?=[A-Z][a-z])|(?<=[a-z])(?=[0-9]+[^0-9])",
                   "_", managed)
    return words.upper()


class EnumerationTest(LeakFree):
    def test_the_names_follow_the_rule_but_three(self):
        apart = [(name, py) for name, _, members in ENUMS for py, managed in
                 (m.split(":") for m in members) if upper_snake(managed) != py]
        self.assertEqual(apart, [("PixelFormat", "FORMAT_16BPP_RGB_555"),
                                 ("PixelFormat", "FORMAT_16BPP_RGB_565"),
                                 ("PixelFormat", "FORMAT_16BPP_ARGB_1555")])

    def test_members_and_aliases(self):
        for name, _, members in ENUMS:
            enum_type = getattr(im, name)
            with self.subTest(name):
                self.assertEqual(list(enum_type.__members__), [m.split(":")[0] for m in members])
                self.assertEqual(enum_type.__name__, name)
                self.assertEqual(enum_type.__module__, "korvex.tessaline.imaging")
                self.assertIs(enum_type.__dict__["_korvex_clr_castable_obj"], Ellipsis)
        rt = im.EmfPlusRecordType
        self.assertIs(rt.EMF_MIN, rt.EMF_HEADER)
        self.assertIs(rt(int(rt.EMF_HEADER)), rt.EMF_HEADER)
        self.assertEqual(len(rt), 253 - 5)  # EMF_MAX, EMF_MIN, INVALID, MAX, MIN are aliases
        self.assertIn("FORMAT_16BPP_RGB_555", im.PixelFormat.__members__)
        self.assertIn("EMF_POLYGON16", rt.__members__)
        flags = im.ImageCodecFlags.ENCODER | im.ImageCodecFlags.DECODER
        self.assertIs(type(flags), int)
        with self.assertRaises(ValueError):
            im.ImageCodecFlags(flags)
        codec = made("ImageCodecInfo")
        codec.flags = flags
        self.assertEqual(codec.flags, flags)

    def test_a_top_bit_value_and_a_missing_getter(self):
        code = ("import json, korvex_testbed\n"
                "ctl = korvex_testbed.control(require_loaded=False)\n"
                "ctl.tb_enum_set_value(b'System.Drawing.Imaging.ImageFlags', b'Caching', 2**31)\n"
                "import korvex.tessaline as t\n"
                "print(json.dumps(int(t.imaging.ImageFlags.CACHING)))\n")
        self.assertEqual(korvex_testbed.run_fresh_json(code), -2 ** 31)
        binding = IM + "WrpCs_PixelFor_DFA13539"
        [chain] = run_fresh(binding + "::getsa_Max", [])
        self.assertEqual(chain[1:], [
            ["ImportError", "Type initialization internal error (-1013) "
                            "<korvex.tessaline.imaging.PixelFormat>"],
            ["ImportError", "enum type 'korvex.tessaline.imaging.PixelFormat' is not initialized"],
            ["TypeError", binding_text(binding, "getsa_Max")]])


class BindingFailureTest(LeakFree):
    def test_a_missing_image_entry_point(self):
        image = NS + "WrpCs_Image_E71BF8B3"
        results = run_fresh(image + "::get_Width", [
            "t.imaging.Metafile('a.emf')", "t.imaging.Metafile.get_metafile_header('a')",
            "t.imaging.ImageFormat(__import__('uuid').uuid4())", "t.imaging.Encoder.QUALITY"])
        own = ["TypeError", binding_text(image, "get_Width")]
        self.assertEqual(results, [[["TypeError", CHAINED], own]] * 2 + [None, None])


class RootMembersTest(LeakFree):
    IMAGE = NS + "WrpCs_Image_E71BF8B3"

    def test_image_members_route_and_convert(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        me = handle_text(image)
        png = im.ImageFormat.png
        codec = made("ImageCodecInfo")
        ps = im.EncoderParameters()
        page = im.FrameDimension.page
        u = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        rows = [(lambda: image.save("b"), "call_000_Save"),
                (lambda: image.save("b", png), "call_001_Save"),
                (lambda: image.save("b", codec, ps), "call_002_Save"),
                (lambda: image.save(io.BytesIO(), png), "call_003_Save"),
                (lambda: image.save(io.BytesIO(), codec, None), "call_004_Save"),
                (lambda: image.save_add(ps), "call_000_SaveAdd"),
                (lambda: image.save_add(image, ps), "call_001_SaveAdd"),
                (lambda: image.get_frame_count(page), "call_000_GetFrameCount"),
                (lambda: image.select_active_frame(page, 1), "call_000_SelectActiveFrame"),
                (lambda: image.set_property_item(made("PropertyItem")), "call_000_SetPropertyItem"),
                (lambda: image.set_property_item(None), "call_000_SetPropertyItem")]
        for call, entry in rows:
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual([e for e, _ in calls(self.IMAGE)], [entry])
        ctl.tb_call_log_clear()
        self.assertIs(type(image.get_encoder_parameter_list(u)), im.EncoderParameters)
        self.assertEqual(calls(self.IMAGE),
                         [("call_000_GetEncoderParameterList", "%s, guid(%s)" % (me, u))])
        self.assertIs(type(image.get_property_item(5)), im.PropertyItem)
        self.assertIs(type(image.raw_format), im.ImageFormat)  # an image always has one
        self.assertEqual(image.raw_format, image.raw_format)
        image.palette = made("ColorPalette")
        self.assertIs(type(image.palette), im.ColorPalette)
        with self.assertRaises(TypeError) as caught:
            image.save("b", "png")
        self.assertEqual(caught.exception.args[0][1:3],
                         ["can't build ImageFormat value from 'str'",
                          "can't build ImageCodecInfo value from 'str'"])

    def test_texture_brush_takes_image_attributes(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        ia = im.ImageAttributes()
        rows = [(lambda: t.TextureBrush(image, t.RectangleF(0, 0, 1, 1), ia),
                 "ctor_005_TextureBrush"),
                (lambda: t.TextureBrush(image, t.Rectangle(0, 0, 1, 1), ia),
                 "ctor_007_TextureBrush"),
                (lambda: t.TextureBrush(image), "ctor_000_TextureBrush")]
        for make, entry in rows:
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                make()
                self.assertEqual([e for e, _ in calls(NS + "WrpCs_TextureB_F9278296")
                                  if e.startswith("ctor_")], [entry])


class BenchRowsSmokeTest(unittest.TestCase):
    def test_the_rows_run(self):
        bench_rows_run(self, "imaging.py", 8)


if __name__ == "__main__":
    unittest.main()
