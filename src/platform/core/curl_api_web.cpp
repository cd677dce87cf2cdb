// The page downloads through the browser's fetch (image_download_web.cpp): there is no libcurl to open.
