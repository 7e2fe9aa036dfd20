C:\Programme\VisualMagick\bin\convert -size 120x160 "C:\Bilder\a.jpg" -auto-orient -resize 120x120 +profile "*" "C:\Bilder\a_t.jpg"
C:\Programme\VisualMagick\bin\convert -size 120x160 "C:\Bilder\b.jpg" -auto-orient -resize 120x120 +profile "*" "C:\Bilder\b_t.jpg"
C:\Programme\VisualMagick\bin\convert -size 120x160 "C:\Bilder\c.jpg" -auto-orient -resize 120x120 +profile "*" "C:\Bilder\c_t.jpg"
C:\Programme\VisualMagick\bin\convert -size 120x160 "C:\Bilder\d.jpg" -auto-orient -resize 120x120 +profile "*" "C:\Bilder\d_t.jpg"
