# The program's identity, stated once: the compiled-in settings record
# (app/settings.cpp) and the packaging (packaging/CMakeLists.txt, and the
# desktop entry and AppStream file, which tests/packaging/check-metadata.sh
# holds to these values) both take it from here.
set(IXEL_PRODUCT_NAME "Ixel")
set(IXEL_APP_ID "com.velmor.ixel.desktop")
set(IXEL_PACKAGE_NAME "${PROJECT_NAME}")
set(IXEL_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(IXEL_COMPANY_NAME "velmor")
set(IXEL_HOMEPAGE_URL "https://ixel.velmor.com/")
