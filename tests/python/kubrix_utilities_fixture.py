"""Shared fixture of the tests that meet the 3D utilities namespace: the
binding classes of its types, by their Python names."""

from kubrix_root_fixture import NS

UN = NS + "WrpNs_Utilities."
B = dict((name, UN + "WrpCs_" + suffix) for name, suffix in (
    ("BoundingBox", "Bounding_2B9A7093"), ("BoundingBox2D", "Bounding_0DB21DE4"),
    ("DummyFileSystem", "DummyFil_BF4EFED8"), ("FMatrix4", "FMatrix4_1D2EF32E"),
    ("FVector2", "FVector2_F91C323A"), ("FVector3", "FVector3_90A22F14"),
    ("FVector4", "FVector4_6FFB401E"), ("FileSystem", "FileSyst_C7845F14"),
    ("IOUtils", "IOUtils_B57CEC52"), ("LocalFileSystem", "LocalFil_52A4BD09"),
    ("MathUtils", "MathUtil_A3586E1E"), ("Matrix4", "Matrix4_FB77D528"),
    ("MemoryFileSystem", "MemoryFi_1E3A88CD"), ("ParseException", "ParseExc_4EDED836"),
    ("Quaternion", "Quaterni_44B6DF76"), ("RelativeRectangle", "Relative_41B994C6"),
    ("SemanticAttribute", "Semantic_DABF2948"), ("TransformBuilder", "Transfor_5105DD2E"),
    ("Vector2", "Vector2_9F9569E6"), ("Vector3", "Vector3_361B67C0"),
    ("Vector4", "Vector4_29B75A02"), ("Vertex", "Vertex_F437B8C9"),
    ("VertexDeclaration", "VertexDe_942F0380"), ("VertexField", "VertexFi_FE65F165"),
    ("Watermark", "Watermar_3CF64FFE"), ("ZipArchiveFileSystem", "ZipArchi_0E489FE5"),
    ("BoundingBoxExtent", "Bounding_E55C5D1A"), ("ComposeOrder", "ComposeO_6A8C3F65"),
    ("RotationOrder", "Rotation_FE1559BD"), ("VertexFieldDataType", "VertexFi_D6FFBBBE"),
    ("VertexFieldSemantic", "VertexFi_ECBF444A")))
