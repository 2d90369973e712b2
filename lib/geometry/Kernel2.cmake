# Geometry kernel, second half: entities and their intersections, the paged
# store and its lists, 3D polylines, the directory file, bend arithmetic,
# 2D segments, the record block stores and the flat patterns. Included from
# CMakeLists.txt; adds its sources to the `geometry` target.
if(TARGET geometry)
  set(GEOMETRY_KERNEL2_SOURCES
    VirStore.cpp
    RandomList.cpp
    ImpGlist.cpp
    IntLst.cpp
    Point2dList.cpp
    Point3dList.cpp
    Polyline3d.cpp
    PlacedPolyline3d.cpp
    VirtualDirFile.cpp
    Bend.cpp
    Entity3d.cpp
    Entity2d.cpp
    Entity3dPick.cpp
    Entity3dMeasure.cpp
    Intersect3d.cpp
    Intersect2d.cpp
    Seg2d.cpp
    Line2d.cpp
    Arc2d.cpp
    BlockStore.cpp
    LoopSeg.cpp
    LOOP_SEG_STORE.cpp
    PatRecord.cpp
    PatRingStore.cpp
    Pattern2d.cpp
    Loop2d.cpp
    MultiLoop2d.cpp
    PatternInstance2d.cpp
    Flange.cpp
    Part.cpp
    PartRecordReader.cpp
    CylPoint.cpp
  )
  # Only files already written join the target, so a configure never breaks
  # while the kernel is being filled in.
  set(_kernel2_present)
  foreach(_src IN LISTS GEOMETRY_KERNEL2_SOURCES)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
      list(APPEND _kernel2_present ${_src})
    endif()
  endforeach()
  target_sources(geometry PRIVATE ${_kernel2_present})

  set(_kernel2_tests
    VirStoreTest
    BendTest
    VirtualDirFileTest
    Seg2dTest
    RecordStoreTest
    FlatPatternTest
    Entity3dTest
    Entity2dTest
    IntersectTest
    Polyline3dTest
    PartTreeTest
    PartRecordReaderTest
    Entity3dPickTest
    CylPointTest
    Entity3dMeasureTest
  )
  foreach(_t IN LISTS _kernel2_tests)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_t}.cpp)
      suite_test(NAME geometry_${_t} SOURCES tests/${_t}.cpp tests/Kernel2TestSupport.cpp LIBS geometry)
    endif()
  endforeach()

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/OutlineBench.cpp)
    suite_bench(NAME geometry_outline_bench SOURCES bench/OutlineBench.cpp LIBS geometry)
  endif()
endif()
