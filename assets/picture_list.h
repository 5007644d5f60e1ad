// The embedded pictures, one PICTURE(Name) line each, in the order the program keeps them. This is the only
// list of them: the build draws and embeds one Name.pcx per line, assets/pictures.h declares Name, and the
// picture generator draws it with DrawName(). A new picture is one line here and its drawing procedure.
// (No include guard: each user defines PICTURE, includes this file, and undefines it.)
PICTURE(CaptionSheet)
PICTURE(PortraitPicture)
PICTURE(SeatedPicture)
PICTURE(CostumePicture)
PICTURE(StagePicture)
PICTURE(CloseUpPicture)
PICTURE(LogoSheet)
PICTURE(StampPicture)
PICTURE(DiskPicture)
